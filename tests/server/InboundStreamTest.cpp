// Cutting received bytes into records and commands, however they arrive.
#include "server/InboundStream.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

using namespace kovira;
using namespace kovira::server;
using namespace kovira::test;

namespace {

// A header for command 0x0102 from UID 7 in room 1001 with the given DataSize.
std::vector<uint8_t> Header(const char* dataSize) {
    // The header is 22 bytes: command 02 01 (0x0102 little-endian), UID 7, room E9 03 (1001),
    // eight zero bytes, the four DataSize bytes, then two zero bytes.
    return Concat({Hex("02 01 | 07 00 00 00 | E9 03 | 00 00 00 00 00 00 00 00"), Hex(dataSize), Hex("00 00")});
}

TEST(InboundStreamTest, RecordsThenCommandsAcrossAnySplit) {
    // The stream is 50 bytes: a 3-byte record, a 22-byte header announcing 3 bytes, those 3
    // payload bytes, and a header announcing none.
    const auto bytes = Concat({Hex("'abc'"), Header("03 00 00 00"), Hex("AA BB CC"), Header("00 00 00 00")});
    // A chunk of 1 delivers byte by byte. A chunk of 5 cuts across every boundary; its first chunk
    // is "abc" plus two header bytes.
    for (size_t chunk : {size_t{1}, size_t{5}, bytes.size()}) {
        SCOPED_TRACE(chunk);
        InboundStream stream;
        std::vector<ReceivedCommand> commands;
        char record[3] = {};
        bool recordTaken = false;
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            stream.Append(bytes.data() + at, std::min(chunk, bytes.size() - at));
            // TakeRecord is retried after each Append until enough bytes are present. Commands are
            // only read once the record has been taken.
            if (!recordTaken) recordTaken = stream.TakeRecord(record, sizeof record);
            if (!recordTaken) continue;
            // All complete commands are drained after each Append, since one chunk may finish
            // several.
            ReceivedCommand command;
            while (stream.TakeCommand(command) == InboundStream::Status::Ready) commands.push_back(command);
        }
        EXPECT_EQ(std::string(record, 3), "abc");
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_EQ(+commands[0].header.CommandID, 0x0102);
        EXPECT_EQ(+commands[0].header.UserID, 7u);
        EXPECT_EQ(commands[0].payload, Hex("AA BB CC"));
        EXPECT_TRUE(commands[1].payload.empty());
        // A zero count proves the record and both commands consumed every byte.
        EXPECT_EQ(stream.Buffered(), 0u);
    }
}

TEST(InboundStreamTest, DataSizeOutsideZeroToCapIsBroken) {
    struct Case {
        const char* dataSize;
        InboundStream::Status status;
    };
    // The stream is built with a cap of 100, and DataSize is read as a signed little-endian 32-bit
    // value. 64 00 00 00 is exactly 100, so the command is valid but must wait for its 100 payload
    // bytes.
    const Case cases[] = {
        {"FF FF FF FF", InboundStream::Status::Broken},   // -1
        {"00 00 00 80", InboundStream::Status::Broken},   // most negative
        {"65 00 00 00", InboundStream::Status::Broken},   // cap + 1
        {"64 00 00 00", InboundStream::Status::NeedMore}, // the cap itself: wait for the payload
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSize);
        InboundStream stream(100);
        const auto header = Header(c.dataSize);
        stream.Append(header.data(), header.size());
        ReceivedCommand command;
        EXPECT_EQ(stream.TakeCommand(command), c.status);
    }
}

// 00 00 00 04 is 0x04000000, which is 67,108,864 bytes. A Buffered count of 22 means only the
// header is held, and the small capacity shows the announced size was not reserved.
TEST(InboundStreamTest, AnAnnouncedPayloadIsNotAllocatedBeforeItArrives) {
    InboundStream stream; // the session cap, 64 MiB
    const auto header = Header("00 00 00 04"); // exactly 64 MiB announced
    stream.Append(header.data(), header.size());
    ReceivedCommand command;
    EXPECT_EQ(stream.TakeCommand(command), InboundStream::Status::NeedMore);
    EXPECT_EQ(stream.Buffered(), 22u);
    EXPECT_LT(command.payload.capacity(), 1024u);
}

} // namespace
