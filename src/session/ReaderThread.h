#pragma once

#include "SyncHandOver.h"
#include "protocol/Command.h"
#include "protocol/MemoryStream.h"
#include "protocol/TcpSocket.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace kovira {

// A received command as the dispatcher sees it: the header, and a stream
// holding the 22 header bytes followed by the payload.
struct CommandFrame {
    TCommand header{};
    MemoryStream stream;
};

// Owns all reading from the session connection once logged in. Each command
// is handed to the main thread and the reader waits until its handler has
// returned, so handlers run one at a time in arrival order.
class TReaderThread {
public:
    using Handler = std::function<void(CommandFrame&)>;

    // Construct and stop on the main thread; `handler` runs there.
    TReaderThread(TcpSocket& socket, Handler handler, QObject* mainWindow,
                  int32_t dataSizeCap = kSessionDataSizeCap);
    ~TReaderThread();

    void Start();
    // Ends the connection so a blocked read returns, and waits for the thread.
    // A stop asked for this way is not reported as a lost connection.
    void Stop();
    bool Finished() const { return finished_; }

private:
    void Execute();
    bool ReadCommand(CommandFrame& frame);

    TcpSocket& socket_;
    std::shared_ptr<const Handler> handler_;
    QObject* mainWindow_;
    int32_t dataSizeCap_;
    SyncHandOver handOver_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace kovira
