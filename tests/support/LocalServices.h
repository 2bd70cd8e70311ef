#pragma once

// Helpers for tests that talk to real programs on loopback: free ports,
// child processes that are stopped with the test, waiting for a listener.

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kovira::test {

// A listening socket on 127.0.0.1 at a free port; returns the descriptor
// (the caller closes it) and stores the port.
int ListenOnLoopback(uint16_t& port);

// A loopback TCP port nobody listens on right now.
uint16_t FreeLoopbackPort();

// True once something accepts connections on 127.0.0.1:port.
bool WaitForListener(uint16_t port, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A program started for a test and killed when the test ends.
class ChildProcess {
public:
    ChildProcess(const QString& program, const QStringList& arguments);
    ~ChildProcess();
    bool Started() const { return started_; }
    QProcess& Process() { return *process_; }
    std::string Output();

private:
    std::unique_ptr<QProcess> process_;
    bool started_ = false;
};

// Lets the main thread's event loop run until `condition` holds or `limit`
// passes; false on time-out.
bool PumpEventsUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

// Whether a program is installed (tests that need one say so when it is not).
bool HaveProgram(const QString& program);

} // namespace kovira::test
