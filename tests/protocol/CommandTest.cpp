/*
 * Tests the wire command header and the command and result tables. It covers the exact bytes of a
 * filled header, what FillCommand and BuildCommandStream produce, and the accepted DataSize range.
 * It also checks the lookup of command identifiers and the result-code texts, including the
 * fallback for unknown codes.
 */
#include "protocol/Command.h"
#include "protocol/CommandIds.h"
#include "protocol/ResultMessages.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <set>

namespace kovira {
namespace {

using test::BytesOf;
using test::Hex;

// The header is 22 bytes with no padding, all little-endian. 75 becomes 4B 00, the user id
// reverses to 78 56 34 12, and the double 1.5 (0x3FF8000000000000) is written low byte first.
TEST(CommandHeader, GoldenBytes) {
    TCommand header{};
    header.CommandID = 75;
    header.UserID = 0x12345678;
    header.RoomIndex = 7;
    header.TimeStamp = 1.5;
    header.DataSize = 4;
    header.Result = 33;
    EXPECT_EQ(BytesOf(header), Hex("4B 00 | 78 56 34 12 | 07 00 | 00 00 00 00 00 00 F8 3F | 04 00 00 00 | 21 00"));
}

TEST(CommandHeader, FillCommandStampsLocalTimeAndClearsTheRest) {
    const TDateTime before = NowLocal();
    const TCommand header = FillCommand(cmd::Kick, 42, 0xFFFF);
    const TDateTime after = NowLocal();
    // The unary plus turns each field into a plain value before the assertion macro takes it by
    // reference, and makes narrow integer fields print as numbers.
    EXPECT_EQ(+header.CommandID, 60);
    EXPECT_EQ(+header.UserID, 42u);
    EXPECT_EQ(+header.RoomIndex, 0xFFFF);
    EXPECT_EQ(+header.DataSize, 0);
    EXPECT_EQ(+header.Result, 0);
    // The stamp must fall between two NowLocal readings taken around the call.
    EXPECT_GE(+header.TimeStamp, before);
    EXPECT_LE(+header.TimeStamp, after);
}

TEST(CommandHeader, BuildCommandStreamIsHeaderThenPayload) {
    TCommand header = FillCommand(cmd::TimeZoneInfo, 9, 3);
    // Zeroing the stamp makes the golden bytes independent of the clock.
    header.TimeStamp = 0;
    const int32_t bias = -120;
    header.DataSize = sizeof bias;
    MemoryStream stream = BuildCommandStream(header, &bias, sizeof bias);
    // The stream is rewound after it is built, ready to be read from the header.
    EXPECT_EQ(stream.Position(), 0u);
    // The payload follows the header directly. TimeZoneInfo is 0x72, DataSize is 4, and the bias
    // -120 in two's complement is 88 FF FF FF.
    EXPECT_EQ(stream.Bytes(), Hex("72 00 09 00 00 00 03 00 00 00 00 00 00 00 00 00 04 00 00 00 00 00 | 88 FF FF FF"));

    // With a null payload of length 0, only the header is written.
    MemoryStream empty = BuildCommandStream(FillCommand(cmd::HeartBeat, 1, 1), nullptr, 0);
    EXPECT_EQ(empty.Size(), kCommandHeaderSize);
}

TEST(CommandHeader, DataSizeBounds) {
    // Accepted sizes run from 0 up to and including the cap; a negative size is refused.
    EXPECT_TRUE(IsAcceptableDataSize(0, kSessionDataSizeCap));
    EXPECT_TRUE(IsAcceptableDataSize(kSessionDataSizeCap, kSessionDataSizeCap));
    EXPECT_FALSE(IsAcceptableDataSize(kSessionDataSizeCap + 1, kSessionDataSizeCap));
    EXPECT_FALSE(IsAcceptableDataSize(-1, kSessionDataSizeCap));
}

TEST(CommandTable, HoldsEveryIdentifierOnce) {
    std::set<uint16_t> ids;
    for (const auto& info : CommandTable()) {
        // insert returns false for an identifier already seen, so a duplicate fails here.
        EXPECT_TRUE(ids.insert(info.id).second) << info.id;
        EXPECT_FALSE(info.name.empty());
        // FindCommand must return a pointer to the table's own entry.
        EXPECT_EQ(FindCommand(info.id), &info);
    }
    // Spot checks across the table, including identifiers that share a name.
    const std::set<uint16_t> expected = {
        1,   2,   4,   5,   6,   7,   9,   12,  13,  15,  16,  17,  18,  19,  27,  30,  32,  33,  36,  37,  38,
        40,  41,  42,  43,  44,  49,  50,  51,  52,  55,  56,  57,  58,  60,  63,  64,  65,  66,  74,  75,  79,
        80,  81,  82,  95,  96,  97,  98,  99,  100, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 117, 118,
        119, 120, 121, 122, 124, 125, 128, 129, 130, 131, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 144,
        145, 147, 148, 149, 151, 152, 153, 154, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167};
    // Set equality requires the table to hold exactly these identifiers, no more and no fewer.
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(FindCommand(3), nullptr);
    EXPECT_EQ(FindCommand(168), nullptr);
    EXPECT_EQ(FindCommand(0xFFFF), nullptr);
    EXPECT_EQ(FindCommand(cmd::JoinVirtualRoom)->name, "JoinVirtualRoom");
    EXPECT_EQ(FindCommand(9)->channel, CommandChannel::Voice);
    EXPECT_EQ(FindCommand(19)->channel, CommandChannel::File);
}

TEST(ResultMessages, TextsAndUnknownCodes) {
    ASSERT_EQ(ResultMessages().size(), 61u);
    EXPECT_EQ(ResultText(18), "Invalid Virtual Room Number.");
    EXPECT_EQ(ResultText(36), "Unable to join this virtual classrom.");
    EXPECT_EQ(ResultText(55), "The the primary account of the host has expired.");
    // substr checks the first line and the start of the next one, across the CRLF.
    EXPECT_EQ(ResultText(13).substr(0, 57), "Unable to establish a connection to the remote server.\r\nP");
    EXPECT_EQ(ResultText(60),
              "A system audio library is missing. You may have to reinstall the virtual room plug-in or contact "
              "support for help.");
    EXPECT_EQ(ResultText(19), "SYS: Empty queue. Contact Kovira Support for assistance on " +
                                  std::string(kSupportWebAddress));
    EXPECT_TRUE(ResultText(35).ends_with("write to " + std::string(kSupportEmail) + "."));
    // Codes with no entry, negative ones included, fall back to a text that names the number.
    for (int code : {11, 12, 14, 15, 61, 65535, -1})
        EXPECT_EQ(ResultText(code), "Unknown error (code " + std::to_string(code) + ")");
}

} // namespace
} // namespace kovira
