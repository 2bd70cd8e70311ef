// The room's whiteboards: the server keeps every board so that late members
// can load them, and only members with board rights (or moderators) change
// them. Board rights follow the moderators' grants (42, 44). The pointer
// changes no board: it goes through the relay, and receivers show only the
// pointer of a member who holds board rights.

#include "Handlers.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

namespace kovira::server {

using namespace whiteboard;

namespace {

// "You do not have permission to access white board." and "Error performing this operation."
constexpr uint16_t kNoBoardRights = 27;
// Sent both when the room has all its boards and when its byte budget is spent, since Create
// returns nothing in either case.
constexpr uint16_t kTooManyBoards = 33;

// A sender with no room is refused without a log line; a member in a room needs board rights or
// the moderator role.
bool MayChangeBoards(const CommandContext& c) {
    if (c.sender.room == nullptr) return false;
    if (c.sender.boardAllowed || c.sender.IsModerator()) return true;
    LogLine("ignored board command " + std::to_string(c.header.CommandID) + " from " + c.sender.Describe() +
            " without whiteboard rights");
    return false;
}

// Stamps the sender's UID and room index over whatever the client claimed; a nonzero result marks
// a refusal.
SharedBytes FromSender(const CommandContext& c, const MemoryStream& payload, uint16_t result = 0) {
    return EncodeCommand(ServerHeader(c.header.CommandID, c.sender.uid, c.sender.room->Index(), result), payload);
}

// The request's own payload, stamped with who sent it.
SharedBytes Restamped(const CommandContext& c) {
    // Copies the whole payload, whatever has already been read, so receivers get the request's
    // bytes unchanged.
    MemoryStream copy(c.payload.Bytes());
    return FromSender(c, copy);
}

// The two helpers differ only in the sender passed as SendToRoom's third argument.
void ToOthers(CommandContext& c) { c.state.SendToRoom(*c.sender.room, Restamped(c), &c.sender); }
void ToEveryone(CommandContext& c) { c.state.SendToRoom(*c.sender.room, Restamped(c)); }

void DoCreateXBoard(CommandContext& c) {
    if (c.sender.room == nullptr) return;
    // Read before the rights check, so a short payload breaks the connection even for a member
    // without rights.
    CreateBoardPayload request = ReadCreateBoardPayload(c.payload);
    if (!MayChangeBoards(c)) return c.sender.peer->Send(FromSender(c, MemoryStream(), kNoBoardRights));
    // The creator is always the sender, whatever the request says.
    request.creatorUID = c.sender.uid;
    const std::optional<int32_t> index = c.sender.room->boards.Create(request);
    // A refusal changes nothing and goes to the sender alone, with an empty payload.
    if (!index) return c.sender.peer->Send(FromSender(c, MemoryStream(), kTooManyBoards));
    request.index = *index;
    MemoryStream payload;
    WriteCreateBoardPayload(payload, request);
    // The new board becomes active, and everyone, the sender included, receives the request with
    // the index the server chose.
    c.sender.room->boards.activeBoard = *index;
    c.state.SendToRoom(*c.sender.room, FromSender(c, payload));
}

void DoRemoveXBoard(CommandContext& c) {
    const int32_t index = ReadInt32(c.payload);
    const int32_t next = ReadInt32(c.payload);
    if (!MayChangeBoards(c)) return;
    // Index -1 removes every board but the one named second; the board named second becomes
    // active. The request is relayed even when no board matched.
    c.sender.room->boards.Remove(index, next);
    ToEveryone(c);
}

void DoXSendObjectCommand(CommandContext& c) {
    const BoardObjectEntry entry = ReadBoardObjectEntry(c.payload);
    if (!MayChangeBoards(c)) return;
    // Only changes the store accepted are relayed; an unknown board, an unparsable object or a
    // full room drops the change silently.
    if (c.sender.room->boards.ApplyObject(entry)) ToOthers(c);
}

void SendBoards(CommandContext& c, bool headersOnly, std::optional<int32_t> only) {
    MemoryStream payload;
    BoardStore& store = c.sender.room->boards;
    for (const StoredBoard& board : store.All())
        if (!only || board.header.index == *only) WriteBoardDescription(payload, store.Describe(board, headersOnly));
    // A single board that does not exist gets no reply at all, while a full load always has at
    // least the first board.
    if (only && payload.Size() == 0) return;
    ReplyToSender(c, payload);
}

void DoLoadServerBoards(CommandContext& c) {
    // Any member in a room may load boards; no board rights are needed to read.
    const bool headersOnly = ReadByteValue(c.payload) != 0;
    if (c.sender.room != nullptr) SendBoards(c, headersOnly, std::nullopt);
}

void DoLoadSingleBoard(CommandContext& c) {
    const int32_t index = ReadInt32(c.payload);
    if (c.sender.room != nullptr) SendBoards(c, false, index);
}

void DoClearWhiteBoard(CommandContext& c) {
    const int32_t index = ReadInt32(c.payload);
    const int32_t option = ReadInt32(c.payload);
    if (!MayChangeBoards(c)) return;
    BoardStore& store = c.sender.room->boards;
    StoredBoard* board = store.Find(index);
    if (board == nullptr) return;
    // Option 0 hides the markup, 1 shows it, 2 deletes the board's objects; any other value is
    // neither applied nor relayed.
    if (option == 0 || option == 1) board->header.markupVisible = option == 1;
    else if (option == 2) store.ClearObjects(index);
    else return;
    ToEveryone(c);
}

void DoXReorderItem(CommandContext& c) {
    const int32_t board = ReadInt32(c.payload);
    const int32_t item = ReadInt32(c.payload);
    const int32_t position = ReadInt32(c.payload);
    const uint32_t owner = ReadUInt32(c.payload);
    if (!MayChangeBoards(c)) return;
    // Relayed even when Reorder found no such object or position.
    c.sender.room->boards.Reorder(board, item, owner, position);
    ToOthers(c);
}

void DoRotateBoard(CommandContext& c) {
    const int32_t board = ReadInt32(c.payload);
    const int32_t imageType = ReadInt32(c.payload);
    if (!MayChangeBoards(c)) return;
    // Relayed even when the board has no background and nothing turned.
    c.sender.room->boards.Rotate(board, imageType);
    ToEveryone(c);
}

void DoXGetActiveBoard(CommandContext& c) {
    if (c.sender.room == nullptr) return;
    MemoryStream payload;
    WriteInt32(payload, c.sender.room->boards.activeBoard);
    ReplyToSender(c, payload);
}

void DoXSetActiveBoard(CommandContext& c) {
    const int32_t index = ReadInt32(c.payload);
    // An unknown index is ignored and not relayed.
    if (!MayChangeBoards(c) || c.sender.room->boards.Find(index) == nullptr) return;
    c.sender.room->boards.activeBoard = index;
    ToOthers(c);
}

void DoSetBoardView(CommandContext& c) {
    const int32_t view = ReadInt32(c.payload);
    if (c.sender.room == nullptr) return;
    if (!c.sender.IsModerator()) {
        LogLine("ignored view change from participant " + c.sender.Describe());
        return;
    }
    // Only moderators set the view; the value is stored as sent, unchecked.
    c.sender.room->boards.view = view;
    ToOthers(c);
}

void DoGetBoardView(CommandContext& c) {
    if (c.sender.room == nullptr) return;
    MemoryStream payload;
    WriteInt32(payload, c.sender.room->boards.view);
    ReplyToSender(c, payload);
}

} // namespace

void RegisterBoardHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::CreateXBoard, DoCreateXBoard);
    dispatcher.Register(cmd::RemoveXBoard, DoRemoveXBoard);
    dispatcher.Register(cmd::XSendObjectCommand, DoXSendObjectCommand);
    dispatcher.Register(cmd::LoadServerBoards, DoLoadServerBoards);
    dispatcher.Register(cmd::LoadSingleBoard, DoLoadSingleBoard);
    dispatcher.Register(cmd::ClearWhiteBoard, DoClearWhiteBoard);
    dispatcher.Register(cmd::XReorderItem, DoXReorderItem);
    dispatcher.Register(cmd::RotateBoard, DoRotateBoard);
    dispatcher.Register(cmd::XGetActiveBoard, DoXGetActiveBoard);
    dispatcher.Register(cmd::XSetActiveBoard, DoXSetActiveBoard);
    dispatcher.Register(cmd::SetBoardView, DoSetBoardView);
    dispatcher.Register(cmd::GetBoardView, DoGetBoardView);
}

} // namespace kovira::server
