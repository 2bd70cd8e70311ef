/*
 * Sends and shows chat traffic through a TDM session object and a ChatSink. Construction binds the
 * receive handlers to TDM, and destruction unbinds them. The Send methods encode TextMessage
 * payloads or four-byte status values and hand them to TDM. The Do handlers read TDM's current
 * payload and command block, then report to the sink or post window messages. FTypeStatus and
 * pblNotesCount carry state between calls.
 */
#include "ChatSession.h"

#include "ChatLogReader.h"
#include "TDM.h"
#include "WindowMessage.h"
#include "protocol/PayloadStream.h"

#include <QTime>

namespace kovira {

namespace {

bool IsBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7F; }

} // namespace

std::string TrimChatText(const std::string& text) {
    // Example: two spaces, "hi", a tab, a NUL and "xyz" become "hi": the text is cut at its first
    // NUL, then bytes up to 0x20 and 0x7F are trimmed at both ends. Bytes from 0x80 up are never
    // trimmed, so UTF-8 sequences stay whole.
    const size_t end = text.find('\0');
    std::string cut = text.substr(0, end);
    size_t first = 0;
    while (first < cut.size() && IsBlankOrControl(static_cast<unsigned char>(cut[first]))) ++first;
    size_t last = cut.size();
    while (last > first && IsBlankOrControl(static_cast<unsigned char>(cut[last - 1]))) --last;
    return cut.substr(first, last - first);
}

ChatSession::ChatSession(TDM& dm, ChatSink& sink) : dm_(dm), sink_(sink) { RegisterHandlers(); }

// Re-registers the same command IDs with empty handlers, replacing the callbacks that capture
// this.
ChatSession::~ChatSession() { SetHandlers(false); }

void ChatSession::RegisterHandlers() { SetHandlers(true); }

void ChatSession::SetHandlers(bool active) {
    // Each handler captures this and a member pointer; with active false, a default-constructed
    // Handler takes its place. The four text commands share one handler, and each Get/Set status
    // pair shares one that tells them apart by dm_.CB.CommandID.
    const auto bind = [&](uint16_t id, void (ChatSession::*handler)()) {
        dm_.RegisterHandler(id, active ? TDM::Handler([this, handler] { (this->*handler)(); }) : TDM::Handler());
    };
    for (uint16_t id : {cmd::OldTextMessage, cmd::OldTextMessage5, cmd::TextMessage, cmd::TextMessageOther})
        bind(id, &ChatSession::DoTextMessage);
    bind(cmd::GetChatStatus, &ChatSession::DoGetChatStatus);
    bind(cmd::SetChatStatus, &ChatSession::DoGetChatStatus);
    bind(cmd::SetNotesStatus, &ChatSession::DoGetNotesStatus);
    bind(cmd::GetNotesStatus, &ChatSession::DoGetNotesStatus);
    bind(cmd::TypeNotification, &ChatSession::DoTypeNotification);
    bind(cmd::LoadTextChatLog, &ChatSession::DoLoadTextChatLog);
    bind(cmd::ClearTextChatLog, &ChatSession::DoClearTextChatLog);
    bind(cmd::ClearPostItList, &ChatSession::DoClearPostItList);
}

// ---------------------------------------------------------------- sending

void ChatSession::SendMessage(uint32_t AFromID, uint32_t AToID, uint16_t ARoomIndex, uint16_t AMsgType,
                              const std::string& AMsg) {
    TextMessage message;
    message.fromID = AFromID;
    message.toID = AToID;
    message.roomIndex = ARoomIndex;
    message.messageType = AMsgType;
    message.text = AMsg;
    const std::vector<uint8_t> payload = EncodeTextMessage(message);
    // Type 0 goes out as cmd::TextMessage; every other type, private included, goes out as
    // cmd::TextMessageOther.
    const uint16_t id = AMsgType != kMessageTypeChat ? cmd::TextMessageOther : cmd::TextMessage;
    dm_.SendCommand(FillCommand(id, AFromID, ARoomIndex), payload.data(), payload.size());
}

void ChatSession::SendPublicMessage(const std::string& text) {
    SendMessage(dm_.ClientRec.UID, 0, static_cast<uint16_t>(dm_.ClientRec.RoomIndex), kMessageTypeChat, text);
}

void ChatSession::SendPrivateMessage(uint32_t toUID, const std::string& text) {
    SendMessage(dm_.ClientRec.UID, toUID, static_cast<uint16_t>(dm_.ClientRec.RoomIndex), kMessageTypePrivate,
                text);
}

std::string ChatSession::SessionNoteCaption(uint32_t AToUID) {
    if (AToUID == 0) return "Session note to Everyone";
    const Attendee* attendee = dm_.Attendees.Find(AToUID);
    return "Session note to " + (attendee ? attendee->name : std::string());
}

// Notes travel with the chat's command even though their type is not 0.
void ChatSession::SendSessionNote(uint32_t AToUID, const std::string& text) {
    TextMessage note;
    note.fromID = dm_.ClientRec.UID;
    note.toID = AToUID;
    note.roomIndex = static_cast<uint16_t>(dm_.ClientRec.RoomIndex);
    note.messageType = kMessageTypeSessionNote;
    note.text = text;
    const std::vector<uint8_t> payload = EncodeTextMessage(note);
    dm_.SendCommand(FillCommand(cmd::TextMessage, note.fromID, note.roomIndex), payload.data(), payload.size());
}

void ChatSession::SendTypeNotification(int32_t AStatus) {
    dm_.SendCommand(cmd::TypeNotification, &AStatus, sizeof AStatus);
}

void ChatSession::GetChatStatus() { dm_.SendCommand(cmd::GetChatStatus); }
void ChatSession::SetChatStatus(int32_t AStatus) { dm_.SendCommand(cmd::SetChatStatus, &AStatus, sizeof AStatus); }
void ChatSession::GetNotesStatus() { dm_.SendCommand(cmd::GetNotesStatus); }
void ChatSession::SetNotesStatus(int32_t AStatus) {
    dm_.SendCommand(cmd::SetNotesStatus, &AStatus, sizeof AStatus);
}

void ChatSession::LoadTextChatLoag() {
    // Nothing is asked for while ABrowserMode is non-zero; otherwise pblMaxChatSize goes along as
    // the limit.
    if (dm_.ABrowserMode != 0) return;
    const int32_t limit = dm_.pblMaxChatSize;
    dm_.SendCommand(cmd::LoadTextChatLog, &limit, sizeof limit);
}

void ChatSession::ClearServerChatLog() {
    if (dm_.ABrowserMode == 0) dm_.SendCommand(cmd::ClearTextChatLog);
}

void ChatSession::ChatInputChanged(const std::string& text) {
    const int32_t status = text.empty() ? 0 : 1;
    // Only changes between empty and non-empty send a notice: typing "h" sends 1, "he" nothing,
    // and clearing the field sends 0.
    if (status == FTypeStatus) return;
    FTypeStatus = status;
    SendTypeNotification(status);
}

bool ChatSession::SendChatInput(const std::string& text) {
    if (!text.empty()) {
        SendPublicMessage(text);
        return true;
    }
    // A non-empty send leaves FTypeStatus as it is; an empty one sends 0 only while a typing
    // notice is still on.
    if (FTypeStatus != 0) {
        FTypeStatus = 0;
        SendTypeNotification(0);
    }
    return false;
}

void ChatSession::ResetNotesCount() {
    pblNotesCount = 0;
    sink_.NotesCountChanged(0);
}

// ---------------------------------------------------------------- showing

std::string ChatSession::NameOf(uint32_t uid) {
    const Attendee* attendee = dm_.Attendees.Find(uid);
    return attendee ? attendee->name : std::string("Unknown");
}

bool ChatSession::FromModerator(uint32_t uid) {
    // UID 0 counts as a moderator; an unlisted sender does not.
    if (uid == 0) return true;
    const Attendee* sender = dm_.Attendees.Find(uid);
    return sender && IsModeratorType(sender->info.UserTypeID);
}

void ChatSession::DisplayTextMessage(const TextMessage& message, const std::string& presetName, bool scroll) {
    const std::string text = TrimChatText(message.text);
    const std::string name = presetName.empty() ? NameOf(message.fromID) : presetName;
    // Types other than 0, 1 and 5 produce no output.
    switch (message.messageType) {
    case kMessageTypeChat: sink_.AddChatEntry({name, ChatStyle::Public, text, {}, scroll, kChatBlack}); break;
    case kMessageTypePrivate: ShowPrivate(message, name, text, scroll); break;
    case kMessageTypeSessionNote: ShowNote(message, name, text); break;
    default: break; // other types belong to other features
    }
}

void ChatSession::ShowPrivate(const TextMessage& message, const std::string& name, const std::string& text,
                              bool scroll) {
    std::string recipient = "to me (private)";
    // Messages from others are labelled as addressed to the own user. The own message echoed back
    // names its recipient, or reads Private when that UID is not listed.
    if (message.fromID == dm_.ClientRec.UID) {
        const Attendee* to = dm_.Attendees.Find(message.toID);
        recipient = to ? to->name + " (private)" : std::string("Private");
    }
    sink_.AddChatEntry({name, ChatStyle::Private, text, recipient, scroll, kChatBlack});
}

void ChatSession::ShowNote(const TextMessage& message, const std::string& name, const std::string& text) {
    // Only notes to everyone (0) or to the own UID are shown; each shown note raises pblNotesCount
    // and reports the new value.
    if (message.toID != 0 && message.toID != dm_.ClientRec.UID) return;
    sink_.AddSessionNote(QTime::currentTime().toString("hh:mm").toStdString() + " " + name, text);
    ++pblNotesCount;
    sink_.NotesCountChanged(pblNotesCount);
}

// ---------------------------------------------------------------- handlers

void ChatSession::DoTextMessage() {
    // The beep comes before the payload is read, so even an empty message beeps.
    if (glb_BeepOnNewMessage && dm_.ABrowserMode == 0) sink_.Beep(400, 10);
    MemoryStream& payload = dm_.Payload();
    const size_t start = payload.Position();
    // The header is peeked to drop empty texts, then the stream is rewound so that
    // DecodeTextMessage reads the header itself.
    const auto header = ReadRecord<TTextMessageHeader>(payload);
    if (header.MessageSize == 0) return;
    payload.Seek(start);
    DisplayTextMessage(DecodeTextMessage(payload), {}, true);
}

// Get and Set share this handler; a Set from a non-moderator returns before the payload is read,
// leaving pblChatStatus unchanged.
void ChatSession::DoGetChatStatus() {
    // A new status is a moderator's; the answer to our own question is the server's.
    if (dm_.CB.CommandID == cmd::SetChatStatus && !FromModerator(dm_.CB.UserID)) return;
    pblChatStatus = ReadInt32(dm_.Payload());
    PostWindowMessage(dm_.MainWindow(), wm::ChatStatus, pblChatStatus);
}

void ChatSession::DoGetNotesStatus() {
    if (dm_.CB.CommandID == cmd::SetNotesStatus && !FromModerator(dm_.CB.UserID)) return;
    pblNotesStatus = ReadInt32(dm_.Payload());
    PostWindowMessage(dm_.MainWindow(), wm::NotesStatus, pblNotesStatus);
}

void ChatSession::DoTypeNotification() {
    // The status is read before the look-up, so the payload is consumed even for an unlisted
    // sender, who is then ignored.
    const int32_t status = ReadInt32(dm_.Payload());
    Attendee* attendee = dm_.Attendees.Find(dm_.CB.UserID);
    if (!attendee) return;
    attendee->typingStatus = status;
    sink_.TypingChanged(attendee->info.UID, status);
}

void ChatSession::DoLoadTextChatLog() {
    // Only the last record of the log scrolls the chat box; earlier ones are added without
    // scrolling.
    ReadChatLog(dm_.Payload(), [this](const ChatLogRecord& record) {
        DisplayTextMessage(record.message, record.name, record.last);
    });
}

void ChatSession::DoClearTextChatLog() {
    // Clears from senders other than moderators or UID 0 are ignored.
    if (FromModerator(dm_.CB.UserID)) sink_.ClearChat();
}

void ChatSession::DoClearPostItList() {
    if (FromModerator(dm_.CB.UserID)) sink_.ClearNotes();
}

} // namespace kovira
