/*
 * Tests the text message payload and the UTF-8/UTF-16 helpers. The payload is 32-bit FromID and
 * ToID, 16-bit RoomIndex, 16-bit type, 16-bit MessageSize and a 32-bit zero, followed by
 * MessageSize bytes of UTF-16LE text with its terminator and one pad byte. DecodeTextMessage reads
 * this layout back from a stream. It accepts a missing pad, odd sizes and early terminators, but
 * throws StreamReadError when the header or the announced text is short.
 */
#include "protocol/CommandIds.h"
#include "protocol/TextEncoding.h"
#include "protocol/TextMessage.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

namespace kovira {
namespace {

using test::Hex;

TEST(TextMessage, ThreeCharactersGoldenBytes) {
    TextMessage message{5, 0, 1, kMessageTypeChat, "Hi!"};
    const auto payload = EncodeTextMessage(message);
    // "Hi!" is 3 UTF-16 units plus the terminator, so 4 units or 8 bytes, which gives MessageSize
    // 08.
    EXPECT_EQ(payload, Hex("05 00 00 00 | 00 00 00 00 | 01 00 | 00 00 | 08 00 | 00 00 00 00 | "
                           "48 00 69 00 21 00 00 00 | 00"));
    // 18 header bytes + 8 text bytes + 1 pad byte = 27.
    EXPECT_EQ(payload.size(), 27u); // the command's DataSize
}

TEST(TextMessage, EmptyTextStillCarriesTheTerminator) {
    const auto payload = EncodeTextMessage({1, 2, 3, kMessageTypeSessionNote, ""});
    // Empty text still has MessageSize 2 for the terminator, and kMessageTypeSessionNote goes out
    // as 5.
    EXPECT_EQ(payload, Hex("01 00 00 00 02 00 00 00 03 00 05 00 02 00 00 00 00 00 | 00 00 | 00"));
}

TEST(TextMessage, DecodesWhatEncodeWrites) {
    const TextMessage message{7, 9, 2, 3, "na\u00efve \U0001F600"};
    MemoryStream stream(EncodeTextMessage(message));
    const TextMessage back = DecodeTextMessage(stream);
    EXPECT_EQ(back.text, message.text);
    EXPECT_EQ(back.fromID, 7u);
    EXPECT_EQ(back.toID, 9u);
    EXPECT_EQ(back.roomIndex, 2);
    EXPECT_EQ(back.messageType, 3);
    // Decoding also consumes the pad byte.
    EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(TextMessage, MalformedPayloads) {
    // No pad byte, MessageSize 0, odd size, early terminator: all read.
    struct Case {
        const char* hex;
        std::string text;
    };
    // Case by case: the pad is missing; MessageSize is 0; 5 bytes leave the odd 43 unused, giving
    // "AB"; the text stops at the first zero unit, giving "A".
    const Case readable[] = {
        {"01 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 00 00 | 41 00 00 00", "A"},
        {"01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", ""},
        {"01 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 00 00 | 41 00 42 00 43", "AB"},
        {"01 00 00 00 00 00 00 00 00 00 00 00 06 00 00 00 00 00 | 41 00 00 00 42 00 | 00", "A"},
    };
    for (const auto& c : readable) {
        MemoryStream stream(Hex(c.hex));
        EXPECT_EQ(DecodeTextMessage(stream).text, c.text) << c.hex;
    }
    // MessageSize beyond the payload, and a header cut short.
    for (const char* hex : {"01 00 00 00 00 00 00 00 00 00 00 00 FF FF 00 00 00 00 | 41 00",
                            "01 00 00 00 00 00 00 00 00 00 00 00 04"}) {
        // The cases are MessageSize 0xFFFF with only 2 text bytes, and a header cut off after 13
        // bytes.
        MemoryStream stream(Hex(hex));
        EXPECT_THROW(DecodeTextMessage(stream), StreamReadError) << hex;
    }
}

TEST(TextMessage, LongTextIsCutToWhatMessageSizeCanCount) {
    std::string text(40000, 'x');
    const auto payload = EncodeTextMessage({1, 0, 0, 0, text});
    uint16_t size = 0;
    // MessageSize sits at offset 12; being 16-bit, it cannot count 40000 units, so the text is cut
    // to kMaxTextMessageUnits plus the terminator.
    std::memcpy(&size, payload.data() + 12, 2);
    EXPECT_EQ(size, (kMaxTextMessageUnits + 1) * 2);
    EXPECT_EQ(payload.size(), 18u + size + 1);
}

TEST(TextMessage, CommandByMessageType) {
    // Types 0 and 5 go as TextMessage, while 1 and 3 go as TextMessageOther.
    EXPECT_EQ(TextMessageCommandID(0), cmd::TextMessage);
    EXPECT_EQ(TextMessageCommandID(5), cmd::TextMessage);
    EXPECT_EQ(TextMessageCommandID(1), cmd::TextMessageOther);
    EXPECT_EQ(TextMessageCommandID(3), cmd::TextMessageOther);
}

TEST(TextEncoding, Utf16Conversions) {
    // The emoji becomes the surrogate pair D83D DE00.
    EXPECT_EQ(Utf8ToUtf16("a\u00e9\U0001F600"), (std::u16string{u'a', 0xE9, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD800, u'b'}), "a\uFFFDb"); // lone surrogate
    // Each byte of the overlong C0 AF becomes its own U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));  // overlong form
}

TEST(TextEncoding, Utf8PrefixNeverSplitsACharacter) {
    // € takes 3 bytes, so a 4-byte limit keeps one, 6 keeps two, and 2 keeps none.
    EXPECT_EQ(Utf8Prefix("\u20ac\u20ac", 4), "\u20ac");
    EXPECT_EQ(Utf8Prefix("\u20ac\u20ac", 6), "\u20ac\u20ac");
    EXPECT_EQ(Utf8Prefix("\u20ac", 2), "");
}

} // namespace
} // namespace kovira
