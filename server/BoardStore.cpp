/*
 * Stores one room's whiteboards and keeps every stored byte inside one budget. Each board and
 * object is charged its Footprint when it is added, and refunded when it is removed or cleared.
 * Replace re-charges an object on change, and every addition checks the budget before anything
 * changes. Objects stay in z-order in their board's vector, found by the pair of owner UID and
 * object ID. Describe turns this state back into the wire form that late members load.
 */
#include "BoardStore.h"

#include <algorithm>

namespace kovira::server {

using namespace whiteboard;

namespace {

std::string ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high surrogate followed by a low one is combined. Example: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) out += char(c);
        else if (c < 0x800) out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000) out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    return out;
}

size_t Footprint(const PaintObjectRecord& r) {
    // The record's own size plus its variable text, font, point and picture bytes: the amount
    // charged to the room's budget.
    size_t bytes = sizeof r + r.text.size() + r.font.faceName.size();
    if (r.handPoints) bytes += r.handPoints->size() * sizeof(WirePoint);
    if (r.picture) bytes += r.picture->encoded.size();
    return bytes;
}

size_t Footprint(const BoardDescription& h) { return sizeof h + h.note.size() + h.title.size() + h.picture.size(); }

size_t ObjectBytes(const StoredBoard& board) {
    size_t bytes = 0;
    for (const StoredObject& object : board.objects) bytes += object.bytes;
    return bytes;
}

} // namespace

BoardStore::BoardStore(size_t maxStoredBytes) : maxStoredBytes_(maxStoredBytes) {
    StoredBoard first;
    first.header.index = kFirstBoard;
    first.header.title = "Whiteboard";
    first.header.width = 1024;
    first.header.height = 768;
    first.header.color = 0x00FFFFFF;
    // The first board is charged like any other, so the budget counts it from the start.
    storedBytes_ = Footprint(first.header);
    boards_.push_back(std::move(first));
}

std::optional<int32_t> BoardStore::Create(const CreateBoardPayload& request) {
    if (boards_.size() >= kMaxBoards) return std::nullopt;
    StoredBoard board;
    BoardDescription& h = board.header;
    // Indices only grow and are never reused after a removal; a refused request does not use one
    // up.
    h.index = nextIndex_;
    h.presentationID = request.presentationID;
    h.slideNo = request.slideNo;
    h.title = request.title.empty() ? "Whiteboard" : ToUtf8(request.title);
    h.creatorUID = request.creatorUID;
    h.width = ClampBoardSide(request.width);
    h.height = ClampBoardSide(request.height);
    h.color = request.color;
    h.markupVisible = request.markupVisible;
    if (request.picture && !request.picture->encoded.empty()) {
        h.hasBGImage = true;
        h.imageType = request.picture->type;
        h.picture = request.picture->encoded;
    }
    const size_t bytes = Footprint(h);
    // Written as a subtraction so the check cannot overflow; it holds because storedBytes_ never
    // exceeds the maximum.
    if (bytes > maxStoredBytes_ - storedBytes_) return std::nullopt;
    storedBytes_ += bytes;
    const int32_t index = h.index;
    ++nextIndex_;
    boards_.push_back(std::move(board));
    return index;
}

StoredBoard* BoardStore::Find(int32_t index) {
    const auto it = std::find_if(boards_.begin(), boards_.end(), [&](const StoredBoard& b) { return b.header.index == index; });
    return it == boards_.end() ? nullptr : &*it;
}

bool BoardStore::ClearObjects(int32_t index) {
    StoredBoard* board = Find(index);
    if (board == nullptr) return false;
    storedBytes_ -= ObjectBytes(*board);
    board->objects.clear();
    return true;
}

void BoardStore::Remove(int32_t index, int32_t keep) {
    const auto removed = [&](const StoredBoard& b) {
        const int32_t i = b.header.index;
        return i != kFirstBoard && (index == -1 ? i != keep : i == index);
    };
    // Refunds are taken before the erase, while the removed boards can still be read.
    for (const StoredBoard& board : boards_)
        if (removed(board)) storedBytes_ -= Footprint(board.header) + ObjectBytes(board);
    std::erase_if(boards_, removed);
    // The first board is never erased; it is emptied when it is named, or when -1 does not keep
    // it.
    if (index == kFirstBoard || (index == -1 && keep != kFirstBoard)) ClearObjects(kFirstBoard);
    // Everybody switches to the named board.
    activeBoard = keep;
}

bool BoardStore::ApplyObject(const BoardObjectEntry& entry) {
    StoredBoard* board = Find(entry.header.BoardIndex);
    if (board == nullptr) return false;
    auto& objects = board->objects;
    const auto it = std::find_if(objects.begin(), objects.end(), [&](const StoredObject& o) {
        return o.userID == entry.header.UserID && o.objectID == entry.header.ObjectID;
    });
    // Deleting an unknown object still returns true, so the deletion is relayed.
    if (entry.header.UpdateType == utDeleted) {
        if (it != objects.end()) {
            storedBytes_ -= it->bytes;
            objects.erase(it);
        }
        return true;
    }
    if (entry.header.UpdateType != utNew && entry.header.UpdateType != utChanged) return false;
    MemoryStream stream(entry.stream);
    PaintObjectRecord record;
    try {
        record = ReadPaintObjectRecord(stream);
    } catch (const StreamReadError&) {
        return false;
    }
    // The identity is the header's, whatever the stream says.
    record.userID = entry.header.UserID;
    record.objectID = entry.header.ObjectID;
    // A change to an existing object skips the per-board count, which only limits new objects.
    if (it != objects.end()) return Replace(*it, std::move(record));
    // kMaxObjectsPerBoard bounds new objects per board; the byte check then bounds the whole room.
    if (objects.size() >= kMaxObjectsPerBoard) return false;
    const size_t bytes = Footprint(record);
    if (bytes > maxStoredBytes_ - storedBytes_) return false;
    storedBytes_ += bytes;
    objects.push_back({entry.header.UserID, entry.header.ObjectID, std::move(record), bytes});
    return true;
}

bool BoardStore::Replace(StoredObject& object, PaintObjectRecord record) {
    // A change without a picture or points keeps the stored ones, and pays for them.
    const bool keepsPicture = !record.picture, keepsPoints = !record.handPoints;
    size_t bytes = Footprint(record);
    if (keepsPicture && object.record.picture) bytes += object.record.picture->encoded.size();
    if (keepsPoints && object.record.handPoints) bytes += object.record.handPoints->size() * sizeof(WirePoint);
    // Checked before anything changes, so a refused change leaves the object as it was.
    if (bytes > maxStoredBytes_ - (storedBytes_ - object.bytes)) return false;
    storedBytes_ = storedBytes_ - object.bytes + bytes;
    if (keepsPicture) record.picture = std::move(object.record.picture);
    if (keepsPoints) record.handPoints = std::move(object.record.handPoints);
    object.record = std::move(record);
    object.bytes = bytes;
    return true;
}

void BoardStore::Reorder(int32_t boardIndex, int32_t objectID, uint32_t owner, int32_t position) {
    StoredBoard* board = Find(boardIndex);
    if (board == nullptr) return;
    auto& objects = board->objects;
    const auto it = std::find_if(objects.begin(), objects.end(),
                                 [&](const StoredObject& o) { return o.userID == owner && o.objectID == objectID; });
    // Positions count in the vector before the move; a position past the last index is ignored.
    const int32_t last = int32_t(objects.size()) - 1;
    if (it == objects.end() || position > last) return;
    StoredObject moved = std::move(*it);
    objects.erase(it);
    // A negative position moves the object to the top. After the erase, begin() + last is the end.
    // Example: with 3 objects and position -1, the object is inserted at index 2, the end.
    objects.insert(objects.begin() + (position < 0 ? last : position), std::move(moved));
}

void BoardStore::Rotate(int32_t boardIndex, int32_t imageType) {
    StoredBoard* board = Find(boardIndex);
    // A board without a background has nothing to turn, not even its type.
    if (board == nullptr || !board->header.hasBGImage) return;
    const int32_t oldTurns = QuarterTurnsOf(board->header.imageType), newTurns = QuarterTurnsOf(imageType);
    // An odd sum of quarter turns means the orientation changes between portrait and landscape.
    // Example: 1 old and 2 new gives 3, so width and height swap.
    if ((oldTurns + newTurns) % 2 != 0) std::swap(board->header.width, board->header.height);
    board->header.imageType = imageType;
}

BoardDescription BoardStore::Describe(const StoredBoard& board, bool headersOnly) const {
    BoardDescription d = board.header;
    d.headersOnly = headersOnly;
    d.objectCount = int32_t(board.objects.size());
    // A header-only description drops the background picture and lists no objects, but still gives
    // their count.
    if (headersOnly) {
        d.picture.clear();
        return d;
    }
    for (const StoredObject& object : board.objects) {
        BoardObjectEntry entry;
        // Every object is sent as new, in z-order, with flag 1 for pictures.
        entry.header = {object.userID, utNew, board.header.index, object.objectID,
                        uint8_t(object.record.typ == ptImg ? 1 : 0), 0};
        MemoryStream stream;
        WritePaintObjectRecord(stream, object.record);
        entry.stream = stream.TakeBytes();
        d.objects.push_back(std::move(entry));
    }
    return d;
}

} // namespace kovira::server
