/*
 * Checks the writer thread. It paces a stream into slices under a virtual clock, maps speed
 * settings to pacing rates, and purges queued commands by ID. When running, it sends queued
 * commands and stops writing once the sink refuses a write. Command builds raw queued commands and
 * Queue adds them between Lock and Unlock.
 */
#include "protocol/CommandIds.h"
#include "session/WriterThread.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace kovira {
namespace {

using namespace std::chrono_literals;

// Virtual time: waiting advances the clock instead of sleeping.
class VirtualClock : public PacingClock {
public:
    Duration now{0};
    Duration Now() override { return now; }
    // Never blocks: the duration passes at once unless the wake condition already holds, so pacing
    // runs instantly and the elapsed time can be read from now, whose count the cases compare as
    // milliseconds.
    void Wait(std::unique_lock<std::mutex>&, std::condition_variable&, Duration duration,
              const std::function<bool()>& wake) override {
        if (!wake()) now += duration;
    }
};

struct Recorder {
    std::vector<size_t> writes;
    std::vector<uint8_t> bytes;
    bool accept = true;
    TVCRWriterThread::Sink Sink() {
        return [this](const uint8_t* data, size_t size) {
            // A refused write returns false and records nothing; the run test uses this to make
            // the writer mark the connection dead.
            if (!accept) return false;
            writes.push_back(size);
            bytes.insert(bytes.end(), data, data + size);
            return true;
        };
    }
};

TEST(WriterPacing, SlicesOfATenthOfTheRate) {
    struct Case {
        int32_t rate;
        size_t size;
        std::vector<size_t> slices;
        int64_t atLeastMs;
    };
    // At 65536 bytes per second a slice is a tenth of the rate rounded down, 6553 bytes: 100000
    // bytes make 15 full slices plus 1705, 16 periods of 100 ms.
    std::vector<size_t> long_(15, 6553);
    long_.push_back(1705);
    const Case cases[] = {
        {65536, 100000, long_, 1600},
        {65536, 2 * 6553, {6553, 6553}, 200}, // no empty write after an exact multiple
        {65536, 10, {10}, 100},               // a small buffer still takes its period
        {1743531, 174353, {174353}, 100},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        Recorder recorder;
        TVCRWriterThread writer(recorder.Sink(), &clock);
        writer.SetBytesPerSecond(c.rate);
        EXPECT_TRUE(writer.SendStream(std::vector<uint8_t>(c.size, 7)));
        EXPECT_EQ(recorder.writes, c.slices) << c.size;
        EXPECT_GE(clock.now.count(), c.atLeastMs) << c.size;
        EXPECT_EQ(recorder.bytes.size(), c.size);
    }
}

TEST(WriterPacing, SpeedSettingsMapToPacingRates) {
    // The rate is a third of the speed rounded up, minus 4096, with a floor of 10240: 5242880 / 3
    // rounds up to 1747627, less 4096 gives 1743531, while 30000 gives 5904 and is raised to
    // 10240.
    EXPECT_EQ(PacingRateForSpeed(5242880), 1743531);
    EXPECT_EQ(PacingRateForSpeed(656000), 214571);
    EXPECT_EQ(PacingRateForSpeed(30000), 10240);
    EXPECT_EQ(PacingRateForSpeed(0), 10240);
    EXPECT_EQ(PacingRateForSpeed(100001), 33334 - 4096); // 33333.67 rounds up
}

std::vector<uint8_t> Command(uint16_t id, size_t payloadSize) {
    // Payload bytes are the low byte of the ID and DataSize is the payload length, so each queued
    // command's extent and kind can be told apart in the buffer.
    TCommand header = TVCRWriterThread::PrepareCommand(id, 5, 1);
    header.DataSize = static_cast<int32_t>(payloadSize);
    std::vector<uint8_t> bytes(sizeof header + payloadSize, static_cast<uint8_t>(id));
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

void Queue(TVCRWriterThread& writer, const std::vector<uint8_t>& command) {
    writer.Lock();
    writer.WriteBuffer(command.data(), command.size());
    writer.Unlock();
}

TEST(WriterQueue, PurgeDropsOnlyTheNamedCommand) {
    VirtualClock clock;
    Recorder recorder;
    TVCRWriterThread writer(recorder.Sink(), &clock);
    const auto frame = Command(cmd::AppShare_Frame, 300);
    const auto text = Command(cmd::TextMessage, 27);
    Queue(writer, frame);
    Queue(writer, text);
    Queue(writer, frame);
    writer.PurgeCommandFromQueue(cmd::AppShare_Frame);
    // The expectations treat GetBuffer as handing over and emptying the queue: the next purge
    // leaves nothing and the final GetBuffer is empty.
    EXPECT_EQ(writer.GetBuffer(), text);

    Queue(writer, frame);
    Queue(writer, frame);
    writer.PurgeCommandFromQueue(cmd::AppShare_Frame);
    EXPECT_EQ(writer.GetDataQueueSize(), 0);

    Queue(writer, text);
    writer.PurgeCommandFromQueue(cmd::AppShare_Frame); // nothing matches: unchanged
    EXPECT_EQ(writer.GetBuffer(), text);
    EXPECT_TRUE(writer.GetBuffer().empty());
}

TEST(WriterQueue, HeaderOnlyCommandsFromPrepareCommandCarryNoTime) {
    const TCommand header = TVCRWriterThread::PrepareCommand(cmd::ObtainSpeakingChannel, 9, 4);
    // A header-only command is 22 bytes with time stamp and data size zero; the run test waits for
    // exactly these 22 bytes.
    EXPECT_EQ(test::BytesOf(header), test::Hex("06 00 09 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(WriterThreadRun, SendsQueuedCommandsAndStopsWritingToADeadConnection) {
    Recorder recorder;
    std::mutex mutex;
    TVCRWriterThread writer(
        [&](const uint8_t* data, size_t size) {
            // The writer thread calls the sink, so the recorder is guarded against the test
            // reading it at the same time.
            std::lock_guard lock(mutex);
            return recorder.Sink()(data, size);
        },
        nullptr);
    writer.SetBytesPerSecond(1 << 20);
    writer.Start();
    const auto text = Command(cmd::TextMessage, 27);
    writer.QueueCommand(TVCRWriterThread::PrepareCommand(cmd::HeartBeat, 5, 1));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    auto written = [&] {
        std::lock_guard lock(mutex);
        return recorder.bytes.size();
    };
    while (written() < 22 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(written(), 22u);

    {
        std::lock_guard lock(mutex);
        // From here every write fails, so the next queued command should mark the connection dead.
        recorder.accept = false;
    }
    Queue(writer, text);
    while (!writer.ConnectionDead() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(writer.ConnectionDead());
    const size_t before = recorder.writes.size();
    Queue(writer, text);
    std::this_thread::sleep_for(150ms);
    // Commands queued after the connection died never reach the sink.
    EXPECT_EQ(recorder.writes.size(), before);
    writer.Stop();
}

} // namespace
} // namespace kovira
