// Object streams and board descriptions against bytes written by hand from
// the layouts, and the parsers' answers to payloads that lie about lengths.
#include "graphics/ImageBlock.h"
#include "support/Hex.h"
#include "whiteboard/ActivePaintBox.h"
#include "whiteboard/PaintObject.h"
#include "whiteboard/wire/BoardWire.h"
#include "whiteboard/wire/PaintObjectRecord.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace kovira::whiteboard {
namespace {

using test::Concat;
using test::Hex;

// ObjectID 1, UserID 7, ptText, bounds (10,20)-(30,40), transparent, pen 1,
// "Text", Tahoma 12 pt (height -16), RndRect 15, no frame, black pen, white
// fill, quadrant 0, one line, no picture.
const std::vector<uint8_t> kTextObject = Hex(
    "01 00 00 00  07 00 00 00  03 00 00 00"
    "0A 00 00 00  14 00 00 00  1E 00 00 00  28 00 00 00"
    "01  01 00 00 00"
    "04 00 00 00 'Text'"
    "06 00 00 00 'Tahoma'  0C 00 00 00  01 00 00 00  00 00 00 00  F0 FF FF FF  00 00 00 00  00 00 00 00"
    "0F 00 00 00  00  00 00 00 00  FF FF FF 00  00 00 00 00  00"
    "00");

PaintObjectRecord TextRecord() {
    PaintObjectRecord r;
    r.objectID = 1;
    r.userID = 7;
    r.typ = ptText;
    r.x = 10; r.y = 20; r.x2 = 30; r.y2 = 40;
    r.font = FontBlock{"Tahoma", 12, 1, 0, -16, 0, false, false, false, false};
    return r;
}

// The test checks both directions against the hand-written bytes: the writer must produce them
// exactly, and the reader must take all of them back.
TEST(ObjectStream, DefaultTextObjectIs94BytesFieldByField) {
    // Checks the hand-written constant itself, so a miscounted hex string fails here instead of
    // showing up as a confusing byte mismatch below.
    ASSERT_EQ(kTextObject.size(), 94u);
    MemoryStream out;
    // TextRecord sets only identity, type, bounds and font, so the text "Text", the colours and
    // the other fields must come from PaintObjectRecord's defaults for this write to equal
    // kTextObject.
    WritePaintObjectRecord(out, TextRecord());
    EXPECT_EQ(out.Bytes(), kTextObject);

    MemoryStream in(kTextObject);
    const PaintObjectRecord r = ReadPaintObjectRecord(in);
    // Nothing left over proves that the reader stopped exactly at the last byte, neither short of
    // it nor past it.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(r.text, "Text");
    EXPECT_EQ(r.font.faceName, "Tahoma");
    EXPECT_EQ(r.font.height, -16);
    EXPECT_EQ(r.backColor, 0x00FFFFFF);
    // A text object's stream has no point list between the multi-line byte and HasImage, unlike
    // the stroke in the next test.
    EXPECT_FALSE(r.handPoints.has_value());
    EXPECT_FALSE(r.picture.has_value());
}

// An object on a live board with only its type set must write the same 94 bytes as the record
// defaults. This keeps the surface's defaults and the wire defaults the same length, with the same
// font.
TEST(ObjectStream, ANewSurfaceObjectStreamsAsTheDefaultTextIn94Bytes) {
    TActivePaintBox board(1, nullptr, 0, 7, 640, 480, "b", QString(), false, 0);
    TPaintObject object(&board, 7, 1);
    object.SetTyp(ptText);
    MemoryStream out;
    // The boolean chooses whether the picture goes into the stream; with false the stream ends in
    // a zero HasImage byte, as the picture test below shows.
    object.SaveToStream(out, true);
    EXPECT_EQ(out.Size(), 94u);
    MemoryStream in(out.TakeBytes());
    const PaintObjectRecord r = ReadPaintObjectRecord(in);
    EXPECT_EQ(r.font.faceName, "Tahoma");
    EXPECT_EQ(r.font.size, 12);
}

TEST(ObjectStream, StrokeCarriesItsPointsAfterMultiLine) {
    // The point list sits after the multi-line byte and before HasImage. It is a count followed by
    // x, y pairs, here the two corners of the bounds.
    const std::vector<uint8_t> stroke = Concat({
        Hex("02 00 00 00  07 00 00 00  07 00 00 00"            // ptFreeHand
            "05 00 00 00  06 00 00 00  0F 00 00 00  10 00 00 00" // bounds
            "01  03 00 00 00  00 00 00 00"                       // pen 3, no text
            "00 00 00 00  00 00 00 00  01 00 00 00  FF 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
            "0F 00 00 00  00  FF 00 00 00  FF FF FF 00  00 00 00 00  00"),
        Hex("02 00 00 00  05 00 00 00  06 00 00 00  0F 00 00 00  10 00 00 00"), // two points
        Hex("00"),
    });
    MemoryStream in(stroke);
    const PaintObjectRecord r = ReadPaintObjectRecord(in);
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_TRUE(r.handPoints.has_value());
    // The pairs come back in order as (5, 6) and (15, 16), so x is read before y.
    EXPECT_EQ(*r.handPoints, (std::vector<WirePoint>{{5, 6}, {15, 16}}));
    EXPECT_EQ(r.penColor, 0xFF);

    MemoryStream out;
    WritePaintObjectRecord(out, r);
    // Writing the parsed record must give the same bytes, so the writer also puts the points
    // between multi-line and HasImage.
    EXPECT_EQ(out.Bytes(), stroke);
}

TEST(ObjectStream, PictureIsAJpegImageBlockAndSurvivesTheRoundTrip) {
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 255));
    TPaintObject object(nullptr, 3, 9);
    object.SetTyp(ptImg);
    object.SetPicture(picture);
    MemoryStream out;
    object.SaveToStream(out, true);
    // The same bytes are parsed twice below, once as a record and once by a TPaintObject, so they
    // are copied out rather than taken.
    const std::vector<uint8_t> bytes = out.Bytes();
    // Everything before HasImage is fixed for this object: find the image block after it.
    MemoryStream in(bytes);
    const PaintObjectRecord r = ReadPaintObjectRecord(in);
    ASSERT_TRUE(r.picture.has_value());
    EXPECT_EQ(r.picture->type, ibtJpeg);
    EXPECT_EQ(r.picture->encoded[0], 0xFF); // JPEG start-of-image
    EXPECT_EQ(r.picture->encoded[1], 0xD8);

    // The copy starts with zero ids and no picture, so everything it ends up with comes from the
    // stream.
    TPaintObject copy(nullptr, 0, 0);
    MemoryStream again(bytes);
    copy.LoadFromStream(again);
    EXPECT_EQ(copy.Picture().size(), QSize(32, 16));
    const QColor pixel = copy.Picture().pixelColor(16, 8);
    // JPEG is lossy, so the decoded pixel is compared within 8 of the filled colour (0, 128, 255)
    // rather than exactly.
    EXPECT_NEAR(pixel.blue(), 255, 8);
    EXPECT_NEAR(pixel.green(), 128, 8);

    // An update without the picture keeps the one the object has.
    MemoryStream withoutPicture;
    object.SaveToStream(withoutPicture, false);
    // With false the stream's last byte, HasImage, is 0 and no image block follows.
    EXPECT_EQ(withoutPicture.Bytes().back(), 0);
    MemoryStream update(withoutPicture.TakeBytes());
    copy.LoadFromStream(update);
    // Loading a stream whose HasImage is 0 leaves the picture from the earlier full load in place.
    EXPECT_FALSE(copy.Picture().isNull());
}

TEST(ObjectStream, LengthsBeyondThePayloadAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The type becomes ptFreeHand, so the reader expects a point list. The final HasImage byte is
    // replaced by a count of 0x7FFFFFFF points and a zero HasImage, with no points in between.
    std::vector<uint8_t> hugePoints = kTextObject;
    hugePoints[8] = ptFreeHand;
    hugePoints.pop_back(); // HasImage goes; the count comes in its place
    for (uint8_t b : Hex("FF FF FF 7F 00")) hugePoints.push_back(b);
    std::vector<uint8_t> hugeText = kTextObject;
    // The four little-endian bytes from offset 33, which the case names as the text length, now
    // claim 0x7FFFFFFF characters.
    hugeText[33] = 0xFF; hugeText[34] = 0xFF; hugeText[35] = 0xFF; hugeText[36] = 0x7F;
    std::vector<uint8_t> hugePicture = kTextObject;
    // Setting the last byte to 1 makes HasImage true, so an image block must follow. The appended
    // block claims 0x7FFFFFFF encoded bytes but supplies only two.
    hugePicture.back() = 1;
    for (uint8_t b : Hex("01 00 00 00  FF FF FF 7F  FF D8")) hugePicture.push_back(b);
    const Case cases[] = {
        {"cut short", std::vector<uint8_t>(kTextObject.begin(), kTextObject.end() - 1)},
        {"point count", hugePoints},
        {"text length", hugeText},
        {"picture length", hugePicture},
    };
    // Each case must end in StreamReadError. Running out of input in the middle of a field counts
    // as a failed read, just like an impossible length.
    for (const Case& c : cases) {
        MemoryStream in(c.bytes);
        EXPECT_THROW(ReadPaintObjectRecord(in), StreamReadError) << c.what;
    }
}

TEST(ObjectStream, HostileValuesAreClampedWhenApplied) {
    PaintObjectRecord r = TextRecord();
    r.typ = ptLine;
    // Extreme coordinates and sizes as a peer might send them; ApplyRecord has to bring them into
    // range before any geometry is computed.
    r.x = INT32_MIN;
    r.x2 = INT32_MAX;
    r.penWidth = INT32_MAX;
    r.font.height = -100000;
    TPaintObject object(nullptr, 0, 0);
    object.ApplyRecord(r);
    // X is clamped to -1,000,000 and X2 to 1,000,000, and pen width is clamped to 500.
    EXPECT_EQ(object.X(), -1'000'000);
    EXPECT_EQ(object.X2(), 1'000'000);
    EXPECT_EQ(object.PenWidth(), 500);
    // Handles are recomputed from the clamped bounds before the hit test uses them.
    object.UpdateHandles();
    // The line runs from (-1,000,000, 20) to (1,000,000, 40), so (0, 0) lies about 30 units below
    // its middle, a distance the geometry test also rejects. Any other answer here means the
    // distance sums went wrong.
    EXPECT_FALSE(object.HitTest(0, 0)); // no overflow in the distance arithmetic
}

// A small JPEG whose frame header claims another size: decoders believe the
// header and allocate for it before reading a single pixel.
std::vector<uint8_t> JpegClaiming(int width, int height) {
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::red);
    // An ordinary 8 × 8 picture, encoded the same way the client encodes pictures, provides a
    // valid JPEG whose header can then be rewritten.
    std::vector<uint8_t> bytes = graphics::EncodeImageBlock(small, ibtJpeg).encoded;
    // The frame header: FF C0, length, precision, then height and width big-endian.
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xC0) continue;
        // The layout after FF C0 is two length bytes, then precision, then height at i + 5 and
        // width at i + 7. For 6000 (0x1770) the bytes written are 0x17 and 0x70.
        for (auto [at, value] : {std::pair{i + 5, height}, std::pair{i + 7, width}}) {
            bytes[at] = uint8_t(value >> 8);
            bytes[at + 1] = uint8_t(value & 0xFF);
        }
        return bytes;
    }
    // If the encoder writes no baseline frame header, the test fails loudly instead of passing
    // with an unchanged 8 × 8 picture.
    ADD_FAILURE() << "no baseline frame header";
    return bytes;
}

TEST(ObjectStream, PicturesBeyondTheSizeLimitAreNotDecoded) {
    struct Case {
        int side;
        bool decodes;
    };
    // 6000 x 6000 at four bytes a pixel is just over the limit.
    for (const Case c : {Case{64, true}, Case{6000, false}, Case{30000, false}}) {
        PaintObjectRecord r = TextRecord();
        r.typ = ptImg;
        r.picture = ImageBlock{ibtJpeg, JpegClaiming(c.side, c.side)};
        TPaintObject object(nullptr, 0, 0);
        if (c.decodes) {
            object.ApplyRecord(r);
            EXPECT_EQ(object.Picture().width(), c.side);
        } else {
            EXPECT_THROW(object.ApplyRecord(r), StreamReadError) << c.side;
            // A refused picture leaves the object without any picture, not with a partly decoded
            // one.
            EXPECT_TRUE(object.Picture().isNull()) << c.side;
        }
    }
}

// ---- Board descriptions ----

const std::vector<uint8_t> kHeaderOnlyBoard = Hex(
    "02 00 00 00  00 00 00 00  00 00 00 00  01"     // index 2, plain board, headers only
    "00 00 00 00  05 00 00 00 'Maths'"             // no note, title
    "07 00 00 00  00 05 00 00  C0 03 00 00"        // creator 7, 1280 x 960
    "FF FF FF 00  01  01"                          // white, markup shown, has a background
    "03 00 00 00");                                // three objects, not included

TEST(BoardDescription, HeadersOnlyIsFollowedDirectlyByTheNextBoard) {
    // Two copies are placed back to back, so the position after the first read shows exactly where
    // a headers-only description ends.
    const std::vector<uint8_t> payload = Concat({kHeaderOnlyBoard, kHeaderOnlyBoard});
    MemoryStream in(payload);
    const BoardDescription first = ReadBoardDescription(in);
    EXPECT_TRUE(first.headersOnly);
    EXPECT_EQ(first.title, "Maths");
    EXPECT_EQ(first.width, 1280);
    EXPECT_EQ(first.objectCount, 3);
    EXPECT_TRUE(first.objects.empty());
    EXPECT_TRUE(first.picture.empty());
    // The reader stopped right after the object count, reading no objects even though the count
    // says three.
    EXPECT_EQ(in.Position(), kHeaderOnlyBoard.size());
    // The second board starts exactly where the first ended; a reader that consumed object bytes
    // would misread it.
    EXPECT_EQ(ReadBoardDescription(in).index, 2);
    EXPECT_EQ(in.Remaining(), 0u);

    MemoryStream out;
    WriteBoardDescription(out, first);
    // Writing the parsed description must reproduce the headers-only form, with the count but
    // without any objects.
    EXPECT_EQ(out.Bytes(), kHeaderOnlyBoard);
}

TEST(BoardDescription, FullBoardWithPictureAndObjects) {
    // Each object entry is a header followed by a stream length. The first length is 0x5E, which
    // is 94, the size of kTextObject that follows it; the second is zero, so that object carries
    // no stream.
    const std::vector<uint8_t> payload = Concat({
        Hex("05 00 00 00  2A 00 00 00  03 00 00 00  00"  // index 5, presentation 42, slide 3
            "02 00 00 00 'xy'  00 00 00 00"              // a note, no title
            "07 00 00 00  20 00 00 00  10 00 00 00  00 00 00 00  00  01"
            "01 01 00 00  04 00 00 00  FF D8 FF D9"       // JPEG, one quarter turn, 4 picture bytes
            "02 00 00 00"),                               // two objects
        Hex("07 00 00 00  00 00 00 00  05 00 00 00  01 00 00 00  00  5E 00 00 00"), kTextObject,
        Hex("07 00 00 00  00 00 00 00  05 00 00 00  02 00 00 00  00  00 00 00 00"),
    });
    MemoryStream in(payload);
    const BoardDescription d = ReadBoardDescription(in);
    EXPECT_EQ(in.Remaining(), 0u);
    // 0x2A in the second field is 42.
    EXPECT_EQ(d.presentationID, 42u);
    EXPECT_EQ(d.note, "xy");
    EXPECT_FALSE(d.markupVisible);
    EXPECT_EQ(QuarterTurnsOf(d.imageType), 1);
    EXPECT_EQ(d.picture, Hex("FF D8 FF D9"));
    ASSERT_EQ(d.objects.size(), 2u);
    // The object stream is kept as raw bytes exactly as received; it is not parsed here.
    EXPECT_EQ(d.objects[0].stream, kTextObject);
    EXPECT_EQ(+d.objects[1].header.ObjectID, 2);
    EXPECT_TRUE(d.objects[1].stream.empty());

    MemoryStream out;
    WriteBoardDescription(out, d);
    // Byte equality on writing back covers every field, including the empty second stream.
    EXPECT_EQ(out.Bytes(), payload);
}

TEST(BoardDescription, LyingLengthsAreRefused) {
    std::vector<uint8_t> manyObjects = kHeaderOnlyBoard;
    // Index 12 is the headers-only flag and index 43 the has-background byte. Index 47 is the high
    // byte of the object count, so 0x7F makes the count about 2^31, and nothing follows it.
    manyObjects[12] = 0;                              // full description
    manyObjects[43] = 0;                              // no background
    manyObjects[47] = 0x7F;                           // about 2^31 objects, nothing after
    std::vector<uint8_t> negative = manyObjects;
    // A high byte of 0xFF makes the count negative, which must also be refused.
    negative[47] = 0xFF;
    std::vector<uint8_t> longObject = manyObjects;
    // Count 1, then one object whose stream length 0xFFFF is far more than the zero bytes that
    // follow it.
    longObject[44] = 1; longObject[47] = 0;        // one object, longer than what follows
    for (uint8_t b : Hex("07 00 00 00  00 00 00 00  02 00 00 00  01 00 00 00  00  FF FF 00 00")) longObject.push_back(b);
    std::vector<uint8_t> longPicture = kHeaderOnlyBoard;
    longPicture[12] = 0;
    // The trailing object count is cut off, and an image block claiming 0xFFFFFFFF bytes with only
    // two present takes its place.
    longPicture.resize(kHeaderOnlyBoard.size() - 4);
    for (uint8_t b : Hex("01 00 00 00  FF FF FF FF  FF D8")) longPicture.push_back(b);
    for (const auto& bytes : {manyObjects, negative, longObject, longPicture}) {
        MemoryStream in(bytes);
        // On failure the offending payload is printed in hex.
        EXPECT_THROW(ReadBoardDescription(in), StreamReadError) << test::ToHex(bytes);
    }
}

TEST(CreateBoardPayload, TitleIsZeroTerminatedUtf16AndSizeIs34PlusN) {
    CreateBoardPayload p;
    p.width = 800;
    p.height = 600;
    p.color = 0x00FFFFFF;
    // "Ab" is written as UTF-16 with a two-byte terminator, behind a length of 6: two characters
    // of two bytes each, plus the terminator.
    p.title = u"Ab";
    p.creatorUID = 9;
    MemoryStream out;
    WriteCreateBoardPayload(out, p);
    EXPECT_EQ(out.Bytes(), Hex("00 00 00 00  00 00 00 00  00 00 00 00  20 03 00 00  58 02 00 00  FF FF FF 00  01"
                               "06 00 00 00  41 00 62 00 00 00  09 00 00 00  00"));
    // 34 fixed bytes plus the 6 title bytes give 40.
    EXPECT_EQ(out.Size(), 34u + 6u);
    MemoryStream in(out.TakeBytes());
    EXPECT_EQ(ReadCreateBoardPayload(in).title, u"Ab");
}

} // namespace
} // namespace kovira::whiteboard
