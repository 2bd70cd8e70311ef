#include "ReaderThread.h"

#include "WindowMessage.h"
#include "protocol/TcpSocket.h"

#include <memory>

namespace kovira {

TReaderThread::TReaderThread(TcpSocket& socket, Handler handler, QObject* mainWindow, int32_t dataSizeCap)
    : socket_(socket), handler_(std::make_shared<const Handler>(std::move(handler))), mainWindow_(mainWindow), dataSizeCap_(dataSizeCap) {}

TReaderThread::~TReaderThread() { Stop(); }

void TReaderThread::Start() { thread_ = std::thread([this] { Execute(); }); }

void TReaderThread::Stop() {
    terminated_ = true;
    socket_.Shutdown();
    handOver_.Cancel();
    if (thread_.joinable()) thread_.join();
}

// False when the connection broke, was closed, or sent a size no command can have.
bool TReaderThread::ReadCommand(CommandFrame& frame) {
    try {
        socket_.ReadExact(&frame.header, sizeof frame.header);
        if (!IsAcceptableDataSize(frame.header.DataSize, dataSizeCap_)) return false;
        frame.stream.Write(&frame.header, sizeof frame.header);
        if (frame.header.DataSize > 0) ReadToStream(&socket_, frame.stream, static_cast<size_t>(frame.header.DataSize));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TReaderThread::Execute() {
    PostWindowMessage(mainWindow_, wm::ConnectionStatus, kReaderStarted);
    while (!terminated_ && socket_.IsOpen()) {
        // The frame is owned by the hand-over, so it stays valid for a handler
        // that is still running after a stop cancelled the wait.
        auto frame = std::make_shared<CommandFrame>();
        if (!ReadCommand(*frame)) break;
        if (terminated_) break;
        handOver_.Run([handler = handler_, frame] { (*handler)(*frame); });
    }
    finished_ = true;
    if (!terminated_) PostWindowMessage(mainWindow_, wm::ConnectionStatus, kReaderEnded);
}

} // namespace kovira
