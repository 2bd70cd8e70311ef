#pragma once

// The whiteboards of one room: every board with its background and objects in
// z-order, the active board and the classroom view, so that a member who
// arrives late can load all of it.

#include "whiteboard/wire/BoardWire.h"
#include "whiteboard/wire/PaintObjectRecord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kovira::server {

struct StoredObject {
    uint32_t userID = 0;
    int32_t objectID = 0;
    whiteboard::PaintObjectRecord record;
    size_t bytes = 0; // what it costs the room's budget
};

struct StoredBoard {
    whiteboard::BoardDescription header; // objects are kept apart, in z-order
    std::vector<StoredObject> objects;
};

class BoardStore {
public:
    // Every room starts with its permanent first board.
    BoardStore() : BoardStore(kMaxStoredBytes) {}
    explicit BoardStore(size_t maxStoredBytes);

    static constexpr int32_t kFirstBoard = 1;
    static constexpr size_t kMaxBoards = 50;
    static constexpr size_t kMaxObjectsPerBoard = 20000;
    // Pictures, texts and strokes of all boards together: whatever members
    // send, a room never holds more than this.
    static constexpr size_t kMaxStoredBytes = size_t(256) << 20;

    // The new board's index, or nothing when the room has all the boards or
    // bytes it may have.
    std::optional<int32_t> Create(const whiteboard::CreateBoardPayload& request);
    // -1 removes all but keep; the first board is only emptied. keep becomes active.
    void Remove(int32_t index, int32_t keep);
    StoredBoard* Find(int32_t index);
    // Empties the board; false when there is no such board.
    bool ClearObjects(int32_t index);
    const std::vector<StoredBoard>& All() const { return boards_; }

    // False when the board is unknown, the object stream does not parse or
    // the board or the room is full. A change without a picture keeps the stored one.
    bool ApplyObject(const whiteboard::BoardObjectEntry& entry);
    void Reorder(int32_t board, int32_t objectID, uint32_t owner, int32_t position);
    void Rotate(int32_t board, int32_t imageType);

    whiteboard::BoardDescription Describe(const StoredBoard& board, bool headersOnly) const;

    size_t StoredBytes() const { return storedBytes_; }

    int32_t activeBoard = kFirstBoard;
    int32_t view = 0;

private:
    bool Replace(StoredObject& object, whiteboard::PaintObjectRecord record);

    std::vector<StoredBoard> boards_;
    int32_t nextIndex_ = kFirstBoard + 1;
    size_t maxStoredBytes_;
    size_t storedBytes_ = 0;
};

} // namespace kovira::server
