#include "Handlers.h"
#include "ServerLog.h"
#include "ServerState.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

#include <algorithm>
#include <cstring>

namespace kovira::server {

namespace {

constexpr uint16_t kPublicChat = 0;
constexpr uint16_t kPrivateChat = 1;
constexpr uint16_t kSessionNote = 5;
constexpr int32_t kChatPublicOnly = 1;
constexpr int32_t kChatDisabled = 3;
constexpr int32_t kDefaultLogRequest = 20480;
constexpr int32_t kLargestLogReply = 1 << 20;

// The room's chat and notes permissions bind participants; moderators may always speak.
bool MayPost(const Member& sender, const Room& room, const TTextMessageHeader& message) {
    if (sender.IsModerator()) return true;
    const uint16_t type = message.MessageType;
    if (type == kSessionNote) return room.notesStatus == 0;
    if (type != kPublicChat && type != kPrivateChat) return true;
    if (room.chatStatus == kChatDisabled) return false;
    return !(room.chatStatus == kChatPublicOnly && (type == kPrivateChat || message.ToID != 0));
}

// Public texts go to the whole room, the sender included; texts for one
// attendee go to that attendee and back to the sender. The sender's UID is
// stamped into the message, so nobody can speak under another's name.
void DoTextMessage(CommandContext& c) {
    Room* room = c.sender.room;
    if (room == nullptr) return;
    const size_t start = c.payload.Position();
    auto message = ReadRecord<TTextMessageHeader>(c.payload);
    if (!MayPost(c.sender, *room, message)) {
        LogLine("ignored text from " + c.sender.Describe() + ": not allowed in room " + std::to_string(room->ID()));
        return;
    }
    message.FromID = c.sender.uid;
    std::vector<uint8_t> payload(c.payload.View().begin() + static_cast<std::ptrdiff_t>(start), c.payload.View().end());
    std::memcpy(payload.data(), &message, sizeof message);

    TCommand header = c.header;
    header.UserID = c.sender.uid;
    header.RoomIndex = room->Index();
    header.Result = 0;
    const SharedBytes bytes = EncodeCommand(header, payload);
    if (message.ToID == 0) {
        c.state.SendToRoom(*room, bytes);
        if (message.MessageType == kPublicChat) room->chatLog.Append(c.sender.account->fullName, header, payload);
        return;
    }
    Member* target = c.state.Members().Find(message.ToID);
    if (target != nullptr && target != &c.sender && target->room == room && target->peer != nullptr)
        target->peer->Send(bytes);
    c.sender.peer->Send(bytes);
}

// The newest part of the log that fits the size the client asks for.
void DoLoadTextChatLog(CommandContext& c) {
    Room* room = c.sender.room;
    if (room == nullptr) return;
    const int32_t asked = c.payload.Remaining() >= 4 ? ReadInt32(c.payload) : kDefaultLogRequest;
    const auto limit = static_cast<size_t>(std::clamp(asked, 0, kLargestLogReply));
    const std::vector<uint8_t> log = room->chatLog.Tail(limit);
    c.sender.peer->Send(EncodeCommand(ServerHeader(cmd::LoadTextChatLog, c.sender.uid, room->Index()), log));
}

// A moderator empties the log; every client, the moderator's too, empties its chat box.
void DoClearTextChatLog(CommandContext& c) {
    Room* room = c.sender.room;
    if (room == nullptr) return;
    if (!c.sender.IsModerator()) {
        LogLine("ignored chat log clearing from participant " + c.sender.Describe());
        return;
    }
    room->chatLog.Clear();
    c.state.SendToRoom(*room, EncodeCommand(ServerHeader(cmd::ClearTextChatLog, c.sender.uid, room->Index())));
}

} // namespace

void RegisterChatHandlers(CommandDispatcher& dispatcher) {
    dispatcher.Register(cmd::TextMessage, DoTextMessage);
    dispatcher.Register(cmd::TextMessageOther, DoTextMessage);
    dispatcher.Register(cmd::LoadTextChatLog, DoLoadTextChatLog);
    dispatcher.Register(cmd::ClearTextChatLog, DoClearTextChatLog);
}

} // namespace kovira::server
