/*
 * Drives TReaderThread over a connected socket pair: the tests write framed commands into the
 * server end, and the reader, reading the client end, hands each frame to a handler that must run
 * on the main thread while PumpEventsUntil processes events. The start and end of reading reach a
 * MessageLog as ConnectionStatus messages. The cases cover merged and split segments, sizes
 * outside the limit, a peer closing, and stopping while blocked in a read or while waiting for the
 * main thread.
 */
#include "protocol/CommandIds.h"
#include "session/ReaderThread.h"
#include "session/WindowMessage.h"
#include "MessageLog.h"
#include "support/LocalServices.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace kovira {
namespace {

using namespace std::chrono_literals;

using test::MessageLog;
using test::PumpEventsUntil;

// Builds a header with UserID 77 and the given DataSize, followed by payload bytes all equal to
// the id's low byte; payloadBytes defaults to the DataSize (zero when negative), and passing it
// lets the header lie, as Command(cmd::TextMessage, -1, 8) claims -1 bytes but carries 8.
std::vector<uint8_t> Command(uint16_t id, int32_t dataSize, size_t payloadBytes = SIZE_MAX) {
    TCommand header{};
    header.CommandID = id;
    header.UserID = 77;
    header.DataSize = dataSize;
    if (payloadBytes == SIZE_MAX) payloadBytes = static_cast<size_t>(std::max(dataSize, 0));
    std::vector<uint8_t> bytes(sizeof header + payloadBytes, static_cast<uint8_t>(id));
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

struct Received {
    uint16_t id;
    std::vector<uint8_t> payload;
    std::thread::id thread;
};

class ReaderFixture : public ::testing::Test {
protected:
    ReaderFixture() {
        auto [client, server] = TcpSocket::Pair();
        client_ = std::move(client);
        server_ = std::move(server);
        reader_ = std::make_unique<TReaderThread>(
            client_,
            [this](CommandFrame& frame) {
                // The frame's stream starts at the header, so the payload is whatever remains
                // after kCommandHeaderSize bytes.
                frame.stream.Seek(kCommandHeaderSize);
                std::vector<uint8_t> payload(frame.stream.Remaining());
                frame.stream.Read(payload.data(), payload.size());
                received_.push_back({frame.header.CommandID, payload, std::this_thread::get_id()});
            },
            &log_, 1 << 20);
    }
    void Send(const std::vector<uint8_t>& bytes) { server_.WriteAll(bytes.data(), bytes.size()); }

    MessageLog log_;
    TcpSocket client_, server_;
    std::vector<Received> received_;
    // Declared last, reader_ is destroyed first, before the sockets, log and vector its handler
    // uses.
    std::unique_ptr<TReaderThread> reader_;
};

TEST_F(ReaderFixture, CommandsArriveInOrderOnTheMainThreadWhateverTheSegments) {
    reader_->Start();
    // Two commands in one write, then one command dribbled byte by byte, then
    // a command nobody knows with 1000 payload bytes, then a header-only one.
    auto both = Command(cmd::Kick, 54);
    const auto second = Command(cmd::HeartBeat, 0);
    both.insert(both.end(), second.begin(), second.end());
    Send(both);
    for (uint8_t byte : Command(cmd::TextMessage, 27)) Send({byte});
    Send(Command(999, 1000));
    Send(Command(cmd::PartNotify, 0));

    ASSERT_TRUE(PumpEventsUntil([&] { return received_.size() == 5; }));
    const std::vector<uint16_t> ids = {cmd::Kick, cmd::HeartBeat, cmd::TextMessage, 999, cmd::PartNotify};
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(received_[i].id, ids[i]);
        EXPECT_EQ(received_[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(received_[0].payload.size(), 54u);
    EXPECT_EQ(received_[3].payload.size(), 1000u);
    EXPECT_TRUE(received_[4].payload.empty());
    EXPECT_TRUE(log_.Has(wm::ConnectionStatus, kReaderStarted));
}

TEST_F(ReaderFixture, ImpossibleSizesEndTheConnectionAsLost) {
    // -1 is negative and (1 << 20) + 1 is one past the limit given to the reader; either must end
    // the connection before any handler runs.
    for (int32_t size : {-1, (1 << 20) + 1}) {
        auto [client, server] = TcpSocket::Pair();
        MessageLog log;
        int handled = 0;
        TReaderThread reader(client, [&](CommandFrame&) { ++handled; }, &log, 1 << 20);
        reader.Start();
        const auto bad = Command(cmd::TextMessage, size, 8);
        server.WriteAll(bad.data(), bad.size());
        ASSERT_TRUE(PumpEventsUntil([&] { return log.Has(wm::ConnectionStatus, kReaderEnded); })) << size;
        EXPECT_EQ(handled, 0);
        EXPECT_TRUE(reader.Finished());
    }
}

TEST_F(ReaderFixture, PeerClosingIsReportedOnce) {
    reader_->Start();
    server_.Close();
    ASSERT_TRUE(PumpEventsUntil([&] { return log_.Has(wm::ConnectionStatus, kReaderEnded); }));
    reader_->Stop();
    // Pumping a while longer gives a second kReaderEnded report time to arrive before the count is
    // checked.
    PumpEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(log_.Count(wm::ConnectionStatus, kReaderEnded),
              1);
}

TEST_F(ReaderFixture, StopWhileBlockedInAReadIsNotALostConnection) {
    reader_->Start();
    ASSERT_TRUE(PumpEventsUntil([&] { return log_.Has(wm::ConnectionStatus, kReaderStarted); }));
    reader_->Stop(); // the reader is blocked reading a header
    // Stop returns only once the thread has ended, even though the thread was blocked in a read.
    EXPECT_TRUE(reader_->Finished());
    PumpEventsUntil([] { return false; }, 50ms);
    EXPECT_FALSE(log_.Has(wm::ConnectionStatus, kReaderEnded));
}

TEST_F(ReaderFixture, StopWhileACommandWaitsForTheMainThreadDoesNotDeadlock) {
    reader_->Start();
    Send(Command(cmd::HeartBeat, 0));
    // The main thread does not run the hand-over (no events are processed)
    // and stops the reader while the reader waits for it.
    std::this_thread::sleep_for(100ms);
    reader_->Stop();
    EXPECT_TRUE(reader_->Finished());
    PumpEventsUntil([] { return false; }, 50ms);
    EXPECT_TRUE(received_.empty()) << "a command whose handler had not started is dropped";
}

} // namespace
} // namespace kovira
