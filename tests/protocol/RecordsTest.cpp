/*
 * Tests the fixed-layout records. BytesOf gives a record's raw bytes, and ReadRecord fills a
 * record from a MemoryStream, which must hold at least its full size. The short string fields
 * AnsiStr<N> and Utf8Str<N> are a length byte followed by N bytes of storage; the tests pin how
 * SetText cuts and encodes text and how Text reads it back, including an oversized length byte.
 * The file also covers NormalizeClientInfo's TimeBias bound, the stream form of
 * TClientSystemRecord, kernel-release parsing and request kind names.
 */
#include "protocol/ClientSystemRecord.h"
#include "protocol/PayloadStream.h"
#include "protocol/Records.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

namespace kovira {
namespace {

using test::BytesOf;
using test::Concat;
using test::Fill;
using test::Hex;

TEST(Records, VersionInfoGoldenBytes) {
    TVersionInfo info{};
    info.Version.SetText("8.0");
    info.Date.SetText("Mar-01-2014");
    // Version has a capacity of 10 ("8.0" plus 7 zero bytes) and Date a capacity of 20 (11
    // characters plus 9), so the record is 1 + 10 + 1 + 20 = 32 bytes.
    EXPECT_EQ(BytesOf(info), Concat({Hex("03 '8.0'"), Fill(7), Hex("0B 'Mar-01-2014'"), Fill(9)}));
}

TEST(Records, LoginStructureCutsLongNamesToCapacity) {
    TSimpleLoginStructure login{};
    login.UID = 0x01020304;
    login.Password.SetText("pw");
    std::string name;
    for (int i = 0; i < 6; ++i) name += "abcdefghij"; // 60 characters
    login.UserName.SetText(name);
    // The UID comes first, low byte first. Password has a capacity of 50 (2 characters plus 48
    // zeros), and UserName stores length byte 0x32 = 50 followed by exactly its 50-byte capacity.
    EXPECT_EQ(BytesOf(login), Concat({Hex("04 03 02 01 | 02 'pw'"), Fill(48), Hex("32"),
                                      Hex("'abcdefghijabcdefghijabcdefghijabcdefghijabcdefghij'")}));
    // Text returns what was stored, that is, the cut name rather than the 60-character original.
    EXPECT_EQ(login.UserName.Text(), name.substr(0, 50));
}

TEST(Records, ClientInfoTimeBiasBeyondTwelveHoursIsDropped) {
    struct Case {
        int32_t sent, kept;
    };
    // Plus or minus 720 minutes (twelve hours) is kept, and one minute beyond either bound is
    // replaced with 0.
    for (const Case c : {Case{720, 720}, Case{-720, -720}, Case{721, 0}, Case{-721, 0}}) {
        // The 761 bytes are the record's full size; all stay zero except UID 7 in the first byte
        // and the bias at offset 705.
        std::vector<uint8_t> wire = Fill(761);
        std::memcpy(wire.data() + 705, &c.sent, 4);
        wire[0] = 7; // UID
        MemoryStream stream(wire);
        auto info = ReadRecord<TClientInfo>(stream);
        NormalizeClientInfo(info);
        // Unary + yields a plain value for EXPECT_EQ instead of a reference to the record's field.
        EXPECT_EQ(+info.TimeBias, c.kept) << c.sent;
        // The UID is unchanged, so normalizing only touches the bias.
        EXPECT_EQ(+info.UID, 7u);
    }
}

TEST(Records, ShortPayloadFailsTheRecordRead) {
    MemoryStream stream(Fill(760));
    // 760 bytes is one short of the record, so the read fails and consumes nothing.
    EXPECT_THROW(ReadRecord<TClientInfo>(stream), StreamReadError);
    EXPECT_EQ(stream.Position(), 0u);
}

TEST(Records, FieldsReadFromTheirOffsets) {
    // A room header with a few fields placed by hand at their offsets.
    std::vector<uint8_t> wire = Fill(1430);
    // Writes a 32-bit value at a byte offset in host order.
    const auto put32 = [&](size_t at, int32_t v) { std::memcpy(wire.data() + at, &v, 4); };
    put32(0, 1001);
    // The Name length byte sits at offset 4 and its characters start at 5.
    wire[4] = 4;
    std::memcpy(wire.data() + 5, "Math", 4);
    wire[1099] = 1; // AllowAppShare
    // WelcomeURL's length byte sits at 1101 and its characters start at 1102.
    wire[1101] = 3;
    std::memcpy(wire.data() + 1102, "x.y", 3);
    put32(1355, 7);
    put32(1363, 3);
    // 1426 + 4 = 1430, so CompanyID ends the record.
    put32(1426, 55);
    MemoryStream stream(wire);
    const auto room = ReadRecord<TRoomHeader>(stream);
    EXPECT_EQ(+room.ID, 1001);
    EXPECT_EQ(room.Name.Text(), "Math");
    EXPECT_EQ(+room.AllowAppShare, 1);
    EXPECT_EQ(room.WelcomeURL.Text(), "x.y");
    EXPECT_EQ(+room.DefaultAudioCodecID, 7);
    EXPECT_EQ(+room.MikesCount, 3);
    EXPECT_EQ(+room.CompanyID, 55);
}

TEST(ShortStrings, LengthByteAboveCapacityIsClamped) {
    AnsiStr<10> field{};
    std::memcpy(field.chars, "0123456789", 10);
    field.length = 200;
    // A length of 200 over a capacity of 10 is clamped, so Text never reads past the storage.
    EXPECT_EQ(field.Text(), "0123456789");
}

TEST(ShortStrings, AnsiFieldsAreWindows1252) {
    AnsiStr<20> field{};
    field.SetText("caf\u00e9 \u20ac \u4e2d");
    // "café € 中" becomes 8 bytes: é maps to E9, € to 80, and 中, which has no Windows-1252 code,
    // becomes '?'. The remaining 12 bytes of the 20 stay zero.
    EXPECT_EQ(BytesOf(field), Concat({Hex("08 'caf' E9 20 80 20 '?'"), Fill(12)}));
    EXPECT_EQ(field.Text(), "caf\u00e9 \u20ac ?");
    field.SetBytes("\x81\x9F");
    // 0x81 has no Windows-1252 character and comes back as U+0081, while 0x9F decodes to Ÿ
    // (U+0178).
    EXPECT_EQ(field.Text(), "\u0081\u0178");
}

TEST(ShortStrings, Utf8FieldsCutOnCharacterBoundary) {
    Utf8Str<4> field{};
    field.SetText("ab\u00e9\u00e9"); // a b C3 A9 C3 A9: six bytes
    // Six bytes cannot fit in 4, so the cut keeps "ab" plus the first é whole.
    EXPECT_EQ(BytesOf(field), Hex("04 'ab' C3 A9"));
    field.SetText("abc\u00e9");
    // "abcé" needs 5 bytes; the é would be split, so only 3 bytes are kept and the fourth storage
    // byte stays 00.
    EXPECT_EQ(BytesOf(field), Hex("03 'abc' 00"));
    field.SetText("\U0001F600");
    // The 4-byte emoji fits exactly.
    EXPECT_EQ(BytesOf(field), Hex("04 F0 9F 98 80"));
    field.SetBytes("a\xff");
    // The invalid byte FF reads back as U+FFFD.
    EXPECT_EQ(field.Text(), "a\uFFFD");
}

TEST(ClientSystemRecord, StreamFormGoldenBytes) {
    TClientSystemRecord record;
    record.OSName = "W8.2.0.0";
    record.OSVersion = "6.1.0";
    record.HRes = 1920;
    record.VRes = 1080;
    record.DPI = 96;
    record.Proxy = 3;
    MemoryStream stream;
    WriteClientSystemRecord(stream, record);
    // A counted 'PC' is written first, although the record never sets it. Then come OSName and
    // OSVersion as counted strings, then HRes, VRes, DPI and Proxy as 32-bit values (1920 = 0x780,
    // 1080 = 0x438, 96 = 0x60).
    EXPECT_EQ(stream.Bytes(), Hex("02 00 00 00 'PC' 08 00 00 00 'W8.2.0.0' 05 00 00 00 '6.1.0' "
                                  "80 07 00 00 38 04 00 00 60 00 00 00 03 00 00 00"));
    // The 28 bytes are three 4-byte counts plus four 4-byte fields; the string bytes add 2 + 8 +
    // 5.
    EXPECT_EQ(stream.Size(), 28u + 2 + 8 + 5);
    stream.Seek(0);
    EXPECT_EQ(ReadClientSystemRecord(stream), record);
}

TEST(ClientSystemRecord, OperatingSystemVersionFromKernelRelease) {
    // Only the leading dotted numbers are kept: the text after '-' is dropped, as is a fourth
    // component.
    EXPECT_EQ(OSVersionFromRelease("6.1.0-18-amd64"), "6.1.0");
    EXPECT_EQ(OSVersionFromRelease("5.15.153.1-microsoft-standard"), "5.15.153");
    // Missing components become 0, and text with no number gives 0.0.0.
    EXPECT_EQ(OSVersionFromRelease("6.8"), "6.8.0");
    EXPECT_EQ(OSVersionFromRelease("weird"), "0.0.0");
}

TEST(Records, RequestKindNames) {
    EXPECT_STREQ(RequestKindName(0), "Voice");
    EXPECT_STREQ(RequestKindName(1), "Board");
    EXPECT_STREQ(RequestKindName(2), "Repeat");
    EXPECT_STREQ(RequestKindName(3), "Other");
    EXPECT_STREQ(RequestKindName(4), "Raise Hand");
    EXPECT_STREQ(RequestKindName(5), "Lower Hand");
    // A kind past the known values falls back to "Other", the same as kind 3.
    EXPECT_STREQ(RequestKindName(200), "Other");
}

} // namespace
} // namespace kovira
