/*
 * Gives tests that drive real programs what they need on loopback. A port comes from binding to
 * port zero and reading back the kernel's choice, and a listener is detected by repeated connect
 * attempts. Child processes start with merged output and are stopped on destruction.
 * PumpEventsUntil keeps Qt's event loop turning while a test waits.
 */
#include "LocalServices.h"

#include "protocol/TcpSocket.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace kovira::test {

int ListenOnLoopback(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays zero from the value-initialised struct, so bind lets the kernel choose a free
    // port that getsockname then reports.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 4);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

uint16_t FreeLoopbackPort() {
    uint16_t port = 0;
    ::close(ListenOnLoopback(port)); // free again once closed
    return port;
}

bool WaitForListener(uint16_t port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            TcpSocket probe;
            // Each attempt gets a 500 ms connect timeout; a SocketError means nothing accepts yet,
            // so the loop sleeps 20 ms and retries until the deadline.
            probe.Connect("127.0.0.1", port, std::chrono::milliseconds(500));
            return true;
        } catch (const SocketError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return false;
}

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments)
    : process_(std::make_unique<QProcess>()) {
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(program, arguments);
    started_ = process_->waitForStarted(5000);
}

ChildProcess::~ChildProcess() {
    if (process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    // A polite stop comes first; a program that ignores terminate for 3 s is killed.
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

std::string ChildProcess::Output() {
    // A zero wait only collects output already delivered, without blocking; readAll then returns
    // stdout and stderr merged.
    process_->waitForReadyRead(0);
    return process_->readAll().toStdString();
}

bool PumpEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool HaveProgram(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty() ||
           !QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin"}).isEmpty();
}

} // namespace kovira::test
