#pragma once

// The board payloads: the header in front of each object, the description in
// which whole boards travel (answers to 79 and 159), and the creation request
// and announcement (156). Shared by the client and the reference server.

#include "protocol/PayloadStream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kovira::whiteboard {

#pragma pack(push, 1)
struct TBoardObjectHeader {
    uint32_t UserID;
    int32_t UpdateType; // 0 new (with picture), 1 changed (without), 2 deleted (no stream)
    int32_t BoardIndex;
    int32_t ObjectID;
    uint8_t IsImage;
    uint32_t Length;
};
#pragma pack(pop)
static_assert(sizeof(TBoardObjectHeader) == 21);

enum ObjectUpdateType : int32_t { utNew = 0, utChanged = 1, utDeleted = 2 };

// Boards are never bigger than this in either direction, whatever a peer
// says: a surface of that size is the largest picture we agree to hold.
constexpr int32_t kMaxBoardSide = 8192;
constexpr int32_t ClampBoardSide(int32_t side) { return side < 1 ? 1 : (side > kMaxBoardSide ? kMaxBoardSide : side); }

// One object of a board description: its header and its stream bytes.
struct BoardObjectEntry {
    TBoardObjectHeader header{};
    std::vector<uint8_t> stream;
};

struct BoardDescription {
    int32_t index = 0;
    uint32_t presentationID = 0;
    int32_t slideNo = 0;
    bool headersOnly = false;
    std::string note; // the unnamed text, kept only to write it back
    std::string title; // UTF-8
    uint32_t creatorUID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t color = 0;
    bool markupVisible = true;
    bool hasBGImage = false;
    int32_t imageType = 0;
    std::vector<uint8_t> picture; // JPEG, only in a full description with a background
    int32_t objectCount = 0;
    std::vector<BoardObjectEntry> objects; // only in a full description
};

void WriteBoardDescription(MemoryStream& stream, const BoardDescription& board);
// Throws StreamReadError on a length past the end or a negative object count.
BoardDescription ReadBoardDescription(MemoryStream& stream);

void WriteBoardObjectEntry(MemoryStream& stream, const BoardObjectEntry& entry);
BoardObjectEntry ReadBoardObjectEntry(MemoryStream& stream);

// Payload of 156 in both directions.
struct CreateBoardPayload {
    int32_t index = 0;
    uint32_t presentationID = 0;
    int32_t slideNo = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t color = 0;
    bool markupVisible = true;
    std::u16string title;
    uint32_t creatorUID = 0;
    std::optional<ImageBlock> picture; // type is the picture encoding type
};

void WriteCreateBoardPayload(MemoryStream& stream, const CreateBoardPayload& payload);
CreateBoardPayload ReadCreateBoardPayload(MemoryStream& stream);

// The quarter turns kept in bits 8 to 15 of an image type.
constexpr int QuarterTurnsOf(int32_t imageType) { return (imageType >> 8) & 0xFF; }

} // namespace kovira::whiteboard
