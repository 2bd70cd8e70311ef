#pragma once

#include "protocol/Command.h"
#include "protocol/TcpSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kovira {

// Time for the writer's pacing; tests replace it with a virtual clock.
class PacingClock {
public:
    using Duration = std::chrono::milliseconds;
    virtual ~PacingClock() = default;
    virtual Duration Now() = 0;
    // Waits for `duration` unless `wake` returns true first (checked on notify).
    virtual void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration duration,
                      const std::function<bool()>& wake) = 0;
};

// Everything sent on the session connection after login goes through this
// queue. Senders append whole commands under the lock; the writer takes all
// that is queued at once and sends it in slices of a tenth of the byte rate,
// one slice per 100 ms at most.
class TVCRWriterThread {
public:
    using Sink = std::function<bool(const uint8_t* data, size_t size)>;

    explicit TVCRWriterThread(TcpSocket& socket, PacingClock* clock = nullptr);
    // For tests: bytes go to `sink` instead of a socket.
    TVCRWriterThread(Sink sink, PacingClock* clock);
    ~TVCRWriterThread();

    void Start();
    // Wakes the writer at once; queued commands are discarded.
    void Stop();

    int32_t BytesPerSecond() const { return bytesPerSecond_; }
    void SetBytesPerSecond(int32_t value) { bytesPerSecond_ = value; }

    // Brackets the WriteBuffer calls of one command so it stays contiguous.
    void Lock() { dataLock_.lock(); }
    void Unlock() { dataLock_.unlock(); }
    // Only with the lock held.
    void WriteBuffer(const void* buffer, size_t size);

    // Everything queued, emptying the queue (empty when nothing was queued).
    std::vector<uint8_t> GetBuffer();
    int64_t GetDataQueueSize();
    void PurgeCommandFromQueue(uint16_t commandID);

    static TCommand PrepareCommand(uint16_t commandID, uint32_t userID, uint16_t roomIndex);
    void QueueCommand(const TCommand& header);
    // A header and its payload under one holding of the lock.
    void QueueCommand(const TCommand& header, const void* payload, size_t size);

    // Paced transmission of one taken buffer. False when the connection
    // refused a write: the rest of the buffer is dropped.
    bool SendStream(const std::vector<uint8_t>& buffer);

    // True once a write failed; nothing more is written after that.
    bool ConnectionDead() const { return dead_; }

private:
    void Execute();

    Sink sink_;
    PacingClock* clock_;
    std::unique_ptr<PacingClock> ownClock_;
    std::atomic<int32_t> bytesPerSecond_{65536};

    std::mutex dataLock_;
    std::vector<uint8_t> dataQueue_;
    // Set and cleared under dataLock_, read by the idle wait without it, so the
    // only lock nesting is dataLock_ then wakeLock_.
    std::atomic<bool> dataAvailable_{false};

    std::mutex wakeLock_;
    std::condition_variable wake_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> dead_{false};
    std::thread thread_;
};

// The pacing rate for a configured connection speed: a third of it, less
// 4096, rounding halves to even, and never below 10240.
int32_t PacingRateForSpeed(int32_t bytesPerSecond);

} // namespace kovira
