/*
 * Serialises boards to and from a MemoryStream: the full or header-only board description with its
 * object entries, and the board creation payload. Each Read function consumes fields in exactly
 * the order its Write counterpart emits them, so the two must change together. Counts and lengths
 * taken from the stream are checked against the bytes remaining before anything is allocated, and
 * a failed check throws StreamReadError.
 */
#include "BoardWire.h"

#include "WireFlag.h"

namespace kovira::whiteboard {

namespace {

// Refuses a length larger than what is left before allocating, so a wrong length cannot force a
// huge buffer; a length of zero yields an empty vector without reading.
std::vector<uint8_t> ReadCounted(MemoryStream& stream, uint32_t length, const char* what) {
    if (length > stream.Remaining()) throw StreamReadError(what);
    std::vector<uint8_t> bytes(length);
    if (length > 0) stream.Read(bytes.data(), length);
    return bytes;
}

void WriteBytes(MemoryStream& stream, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) stream.Write(bytes.data(), bytes.size());
}

} // namespace

void WriteBoardObjectEntry(MemoryStream& stream, const BoardObjectEntry& entry) {
    TBoardObjectHeader header = entry.header;
    // Length always comes from the bytes actually written, whatever the header held: a 40-byte
    // stream gives Length 40, followed by 21 header bytes and then the 40 stream bytes.
    header.Length = static_cast<uint32_t>(entry.stream.size());
    WriteRecord(stream, header);
    WriteBytes(stream, entry.stream);
}

BoardObjectEntry ReadBoardObjectEntry(MemoryStream& stream) {
    BoardObjectEntry entry;
    entry.header = ReadRecord<TBoardObjectHeader>(stream);
    entry.stream = ReadCounted(stream, entry.header.Length, "object longer than its payload");
    return entry;
}

void WriteBoardDescription(MemoryStream& stream, const BoardDescription& board) {
    WriteInt32(stream, board.index);
    WriteUInt32(stream, board.presentationID);
    WriteInt32(stream, board.slideNo);
    WriteFlag(stream, board.headersOnly);
    WriteUTF8String(stream, board.note);
    WriteUTF8String(stream, board.title);
    WriteUInt32(stream, board.creatorUID);
    WriteInt32(stream, board.width);
    WriteInt32(stream, board.height);
    WriteInt32(stream, board.color);
    WriteFlag(stream, board.markupVisible);
    WriteFlag(stream, board.hasBGImage);
    // The background is sent only in a full description with hasBGImage set; the reader uses the
    // same two flags to know whether to expect it.
    if (!board.headersOnly && board.hasBGImage) {
        WriteInt32(stream, board.imageType);
        WriteUInt32(stream, static_cast<uint32_t>(board.picture.size()));
        WriteBytes(stream, board.picture);
    }
    // A header-only description passes on the stored objectCount and no objects. A full one writes
    // the real number of entries that follow.
    WriteInt32(stream, board.headersOnly ? board.objectCount : static_cast<int32_t>(board.objects.size()));
    if (board.headersOnly) return;
    for (const BoardObjectEntry& entry : board.objects) WriteBoardObjectEntry(stream, entry);
}

BoardDescription ReadBoardDescription(MemoryStream& stream) {
    BoardDescription board;
    board.index = ReadInt32(stream);
    board.presentationID = ReadUInt32(stream);
    board.slideNo = ReadInt32(stream);
    board.headersOnly = ReadFlag(stream);
    board.note = ReadUTF8String(stream);
    board.title = ReadUTF8String(stream);
    board.creatorUID = ReadUInt32(stream);
    board.width = ReadInt32(stream);
    board.height = ReadInt32(stream);
    board.color = ReadInt32(stream);
    board.markupVisible = ReadFlag(stream);
    board.hasBGImage = ReadFlag(stream);
    if (!board.headersOnly && board.hasBGImage) {
        board.imageType = ReadInt32(stream);
        board.picture = ReadCounted(stream, ReadUInt32(stream), "picture longer than its payload");
    }
    board.objectCount = ReadInt32(stream);
    if (board.headersOnly) return board;
    if (board.objectCount < 0) throw StreamReadError("negative object count");
    // Each object needs at least its header, so a count the payload cannot hold is refused up front.
    if (static_cast<size_t>(board.objectCount) > stream.Remaining() / sizeof(TBoardObjectHeader))
        throw StreamReadError("object count longer than its payload");
    // With 100 bytes left, at most 4 objects pass the check above, since each header takes 21
    // bytes.
    board.objects.reserve(static_cast<size_t>(board.objectCount));
    for (int32_t i = 0; i < board.objectCount; ++i) board.objects.push_back(ReadBoardObjectEntry(stream));
    return board;
}

void WriteCreateBoardPayload(MemoryStream& stream, const CreateBoardPayload& payload) {
    WriteInt32(stream, payload.index);
    WriteUInt32(stream, payload.presentationID);
    WriteInt32(stream, payload.slideNo);
    WriteInt32(stream, payload.width);
    WriteInt32(stream, payload.height);
    WriteInt32(stream, payload.color);
    WriteFlag(stream, payload.markupVisible);
    // Title length is given in bytes and counts a terminating zero unit: "Hi" is sent as 6, then
    // H, i and 0 as 16-bit units.
    WriteInt32(stream, static_cast<int32_t>((payload.title.size() + 1) * 2));
    for (char16_t unit : payload.title) WriteUInt16(stream, unit);
    WriteUInt16(stream, 0);
    WriteUInt32(stream, payload.creatorUID);
    // A flag tells the reader whether an image type and a counted picture follow.
    WriteFlag(stream, payload.picture.has_value());
    if (!payload.picture) return;
    WriteInt32(stream, payload.picture->type);
    WriteUInt32(stream, static_cast<uint32_t>(payload.picture->encoded.size()));
    WriteBytes(stream, payload.picture->encoded);
}

CreateBoardPayload ReadCreateBoardPayload(MemoryStream& stream) {
    CreateBoardPayload payload;
    payload.index = ReadInt32(stream);
    payload.presentationID = ReadUInt32(stream);
    payload.slideNo = ReadInt32(stream);
    payload.width = ReadInt32(stream);
    payload.height = ReadInt32(stream);
    payload.color = ReadInt32(stream);
    payload.markupVisible = ReadFlag(stream);
    const int32_t titleBytes = ReadInt32(stream);
    // A length of zero or less means an empty title with nothing to skip.
    if (titleBytes > 0) {
        if (static_cast<size_t>(titleBytes) > stream.Remaining()) throw StreamReadError("title longer than its payload");
        // Reads whole 16-bit units and skips a trailing odd byte: 7 bytes give 3 units and one
        // skipped byte.
        for (int32_t i = 0; i + 1 < titleBytes; i += 2) payload.title.push_back(static_cast<char16_t>(ReadUInt16(stream)));
        if (titleBytes % 2 != 0) stream.Skip(1);
        // The terminating zero and anything after it is not part of the title.
        if (const size_t end = payload.title.find(u'\0'); end != std::u16string::npos) payload.title.resize(end);
    }
    payload.creatorUID = ReadUInt32(stream);
    // Without the flag, the payload keeps no picture and nothing further is read.
    if (!ReadFlag(stream)) return payload;
    ImageBlock picture;
    picture.type = ReadInt32(stream);
    picture.encoded = ReadCounted(stream, ReadUInt32(stream), "picture longer than its payload");
    payload.picture = std::move(picture);
    return payload;
}

} // namespace kovira::whiteboard
