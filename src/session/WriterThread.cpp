#include "WriterThread.h"

#include "protocol/PayloadStream.h"

#include <cmath>
#include <cstring>

namespace kovira {

namespace {

class SteadyPacingClock : public PacingClock {
public:
    Duration Now() override {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }
    void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Duration duration,
              const std::function<bool()>& wake) override {
        cv.wait_for(lock, duration, wake);
    }
};

constexpr PacingClock::Duration kSlicePeriod{100};
constexpr PacingClock::Duration kIdleWait{1000};

} // namespace

int32_t PacingRateForSpeed(int32_t bytesPerSecond) {
    const double third = std::nearbyint(static_cast<double>(bytesPerSecond) / 3.0); // halves to even
    const auto value = static_cast<int64_t>(third) - 4096;
    return value < 10240 ? 10240 : static_cast<int32_t>(value);
}

TVCRWriterThread::TVCRWriterThread(TcpSocket& socket, PacingClock* clock)
    : TVCRWriterThread([&socket](const uint8_t* data, size_t size) { return WriteRaw(&socket, data, size); },
                       clock) {}

TVCRWriterThread::TVCRWriterThread(Sink sink, PacingClock* clock) : sink_(std::move(sink)), clock_(clock) {
    if (!clock_) {
        ownClock_ = std::make_unique<SteadyPacingClock>();
        clock_ = ownClock_.get();
    }
}

TVCRWriterThread::~TVCRWriterThread() { Stop(); }

void TVCRWriterThread::Start() { thread_ = std::thread([this] { Execute(); }); }

void TVCRWriterThread::Stop() {
    {
        std::lock_guard lock(wakeLock_);
        terminated_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TVCRWriterThread::WriteBuffer(const void* buffer, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    dataQueue_.insert(dataQueue_.end(), bytes, bytes + size);
    dataAvailable_ = true;
    // Passing through the wake lock before notifying means a writer that has
    // just found the queue empty is already waiting and cannot miss this.
    {
        std::lock_guard lock(wakeLock_);
    }
    wake_.notify_all();
}

std::vector<uint8_t> TVCRWriterThread::GetBuffer() {
    std::lock_guard lock(dataLock_);
    std::vector<uint8_t> taken;
    taken.swap(dataQueue_);
    dataAvailable_ = false;
    return taken;
}

int64_t TVCRWriterThread::GetDataQueueSize() {
    std::lock_guard lock(dataLock_);
    return static_cast<int64_t>(dataQueue_.size());
}

void TVCRWriterThread::PurgeCommandFromQueue(uint16_t commandID) {
    std::lock_guard lock(dataLock_);
    std::vector<uint8_t> kept;
    kept.reserve(dataQueue_.size());
    size_t at = 0;
    // The queue only ever holds whole commands that we built, so every
    // header's size is within it; the checks keep a fault from spreading.
    while (at + kCommandHeaderSize <= dataQueue_.size()) {
        TCommand header;
        std::memcpy(&header, dataQueue_.data() + at, sizeof header);
        const size_t size = kCommandHeaderSize + static_cast<size_t>(std::max(int32_t{header.DataSize}, 0));
        const size_t end = std::min(at + size, dataQueue_.size());
        if (header.CommandID != commandID) kept.insert(kept.end(), dataQueue_.begin() + at, dataQueue_.begin() + end);
        at = end;
    }
    dataQueue_.swap(kept);
}

TCommand TVCRWriterThread::PrepareCommand(uint16_t commandID, uint32_t userID, uint16_t roomIndex) {
    TCommand header{};
    header.CommandID = commandID;
    header.UserID = userID;
    header.RoomIndex = roomIndex;
    return header;
}

void TVCRWriterThread::QueueCommand(const TCommand& header) { QueueCommand(header, nullptr, 0); }

void TVCRWriterThread::QueueCommand(const TCommand& header, const void* payload, size_t size) {
    std::lock_guard lock(dataLock_);
    WriteBuffer(&header, sizeof header);
    if (size > 0) WriteBuffer(payload, size);
}

bool TVCRWriterThread::SendStream(const std::vector<uint8_t>& buffer) {
    const size_t chunk = std::max<int32_t>(bytesPerSecond_ / 10, 1);
    size_t position = 0;
    // Slices keep a fixed 100 ms beat, so late wake-ups do not add up and
    // lower the rate; a slow write moves the beat instead of causing a burst.
    auto sliceStart = clock_->Now();
    while (position < buffer.size() && !terminated_) {
        const size_t part = std::min(chunk, buffer.size() - position);
        if (!sink_(buffer.data() + position, part)) {
            dead_ = true;
            return false;
        }
        position += part;
        const auto nextSlice = std::max(sliceStart + kSlicePeriod, clock_->Now());
        const auto wait = nextSlice - clock_->Now();
        if (wait.count() > 0) {
            std::unique_lock lock(wakeLock_);
            clock_->Wait(lock, wake_, wait, [this] { return terminated_.load(); });
        }
        sliceStart = nextSlice;
    }
    return true;
}

void TVCRWriterThread::Execute() {
    while (!terminated_) {
        {
            std::unique_lock lock(wakeLock_);
            clock_->Wait(lock, wake_, kIdleWait, [this] { return terminated_ || dataAvailable_; });
        }
        if (terminated_) break;
        const std::vector<uint8_t> buffer = GetBuffer();
        // A connection that refused a write is not written to again: what is
        // queued after that is dropped until the writer is replaced.
        if (!buffer.empty() && !dead_) SendStream(buffer);
    }
}

} // namespace kovira
