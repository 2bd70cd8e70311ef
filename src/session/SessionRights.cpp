// Rights in the room: grants, moderator status, online status, the
// recorder, content acknowledgements and requests.
#include "TDM.h"

#include "WindowMessage.h"
#include "protocol/PayloadStream.h"
#include "protocol/ResultMessages.h"

namespace kovira {

namespace {

// Pause in milliseconds between queued grant commands sent by SendNextGrant.
constexpr int kGrantIntervalMs = 100;
// Fixed StartRecorder payload size: the name record sits at the front and the remaining bytes stay
// zero.
constexpr size_t kRecorderNameSize = 296;

} // namespace

// Handlers for rights commands act only when this returns true. UID 0 is accepted as it is. Any
// other sender must be a known attendee whose type IsModeratorType accepts, so an unknown UID is
// refused.
bool TDM::FromModerator(uint32_t uid) {
    if (uid == 0) return true;
    const Attendee* sender = Attendees.Find(uid);
    return sender && IsModeratorType(sender->info.UserTypeID);
}

// Derives the own rights from moderator status alone. App sharing and video also need the room
// header to allow them. The own attendee entry gets the same voice state so the list matches.
void TDM::SetRoomProperties() {
    const bool moderator = HasModeratorRights();
    VoiceAllowed = moderator;
    BoardAllowed = moderator;
    AppShareAllowed = moderator && RoomHdr.AllowAppShare != 0;
    FVideoAllowed = moderator && RoomHdr.AllowVideo != 0;
    if (Attendee* own = Attendees.Find(ClientRec.UID)) {
        own->maySpeak = moderator;
        own->microphone = moderator ? msGranted : msForbidden;
    }
}

void TDM::GiveBanVoiceBoard(bool give, bool voice, uint32_t uid) {
    // Two flags pick one of four commands, and the payload is the raw 4-byte UID.
    const uint16_t id = give ? (voice ? cmd::GiveVoice : cmd::GiveBoard) : (voice ? cmd::BanVoice : cmd::BanBoard);
    SendCommand(id, &uid, sizeof uid);
}

void TDM::GiveBanToEverybody(int tag) {
    static constexpr uint16_t kByTag[] = {0, cmd::GiveVoice, cmd::BanVoice, cmd::GiveBoard, cmd::BanBoard};
    // Tags 1..4 index kByTag, and entry 0 is unused. Only a moderator proceeds, and only other
    // attendees of participant type are queued. For example, tag 3 with five participants queues
    // five GiveBoard commands: the first goes at once and the rest follow 100 ms apart. If the
    // timer is already running, the new entries join the existing queue.
    if (tag < 1 || tag > 4 || !HasModeratorRights()) return;
    for (const auto& attendee : Attendees.All())
        if (attendee->info.UID != ClientRec.UID && attendee->info.UserTypeID == kUserTypeParticipant)
            pendingGrants_.emplace_back(kByTag[tag], uint32_t{attendee->info.UID});
    // A timer, not a sleep: the window stays responsive between commands.
    if (!grantTimer_.isActive()) {
        SendNextGrant();
        grantTimer_.start(kGrantIntervalMs);
    }
}

// Timer slot: sends one queued command per tick and stops the timer once the queue is empty.
void TDM::SendNextGrant() {
    if (pendingGrants_.empty()) return grantTimer_.stop();
    const auto [id, uid] = pendingGrants_.front();
    pendingGrants_.pop_front();
    SendCommand(id, &uid, sizeof uid);
}

void TDM::SetModeratorStatus(uint32_t uid, int32_t status) {
    MemoryStream payload;
    WriteUInt32(payload, uid);
    WriteInt32(payload, status);
    // Payload layout: the UID as UInt32 followed by the status as Int32.
    SendCommand(cmd::ToggleModeratorStatus, payload.Bytes().data(), payload.Size());
}

// The server tells the others only, so the own record changes here: the next
// "Away / Here" has to know what the last one set.
void TDM::SetOnlineStatus(uint32_t, uint8_t status) {
    if (!Connected()) return;
    SendCommand(cmd::SetOnlineStatus, &status, 1);
    if (Attendee* own = Attendees.Find(ClientRec.UID)) own->info.OnlineStatus = status;
    // The own change is posted like any other attendee's, so the window updates through one path.
    PostWindowMessage(mainWindow_, wm::OnlineStatusChanged, ClientRec.UID, status);
}

void TDM::SendContentsDone(uint32_t toUID) {
    // A UID of 0 sends nothing.
    if (toUID != 0) SendCommand(cmd::ContentsDone, &toUID, sizeof toUID);
}

// Bypasses SendCommand and queues directly on the writer. The header comes from PrepareCommand
// with the own UID and room index, and DataSize is set to the fixed 296 bytes.
void TDM::Send_StartRecorder(const std::string& recorderName) {
    if (!Connected()) return;
    std::vector<uint8_t> payload(kRecorderNameSize, 0);
    AnsiStr<250> name{};
    name.SetText(recorderName);
    std::memcpy(payload.data(), &name, sizeof name);
    TCommand header = TVCRWriterThread::PrepareCommand(cmd::StartRecorder, ClientRec.UID, OwnRoomIndex());
    header.DataSize = static_cast<int32_t>(payload.size());
    writer_->QueueCommand(header, payload.data(), payload.size());
}

void TDM::QueuePrepared(uint16_t commandID) {
    // The same as Send_StartRecorder but with no payload; nothing is sent while disconnected.
    if (Connected()) writer_->QueueCommand(TVCRWriterThread::PrepareCommand(commandID, ClientRec.UID, OwnRoomIndex()));
}

// Sets both the attendee's voice flag and microphone state. The session-wide VoiceAllowed changes
// only for the own UID.
void TDM::ApplyVoiceRight(uint32_t uid, bool granted) {
    if (Attendee* attendee = Attendees.Find(uid)) {
        attendee->maySpeak = granted;
        attendee->microphone = granted ? msGranted : msForbidden;
    }
    if (uid == ClientRec.UID) VoiceAllowed = granted;
}

void TDM::ApplyModeratorStatus(uint32_t uid, int32_t status) {
    if (Attendee* attendee = Attendees.Find(uid)) {
        // An attendee who is speaking keeps the microphone state, and only the type and the right
        // change.
        const bool speaking = attendee->microphone == msSpeaking;
        attendee->info.UserTypeID = status;
        attendee->userType = status > 0 ? utModerator : utParticipant;
        attendee->maySpeak = status > 0;
        if (!speaking) attendee->microphone = status > 0 ? msGranted : msForbidden;
    }
    if (uid != ClientRec.UID) return;
    // For the own record, rights follow status >= kUserTypeModerator and also update ClientRec's
    // type and status.
    const bool moderator = status >= kUserTypeModerator;
    VoiceAllowed = moderator;
    BoardAllowed = moderator;
    AppShareAllowed = moderator && RoomHdr.AllowAppShare != 0;
    FVideoAllowed = moderator && RoomHdr.AllowVideo != 0;
    ClientRec.UserTypeID = status;
    ClientRec.E_UserStatusID = status;
}

void TDM::DoSetVoice() {
    if (!FromModerator(CB.UserID)) return;
    const uint32_t target = ReadUInt32(Payload());
    // Nothing changes here: the window gets 1 for a ban or 0 for a grant, together with the target
    // UID.
    PostWindowMessage(mainWindow_, wm::VoiceRightChanged, CB.CommandID == cmd::BanVoice ? 1 : 0, target);
}

void TDM::DoSetBoard() {
    if (!FromModerator(CB.UserID)) return;
    const uint32_t target = ReadUInt32(Payload());
    // Unlike voice, the board right is applied here directly, both on the attendee and on
    // BoardAllowed when the target is the own user.
    if (Attendee* attendee = Attendees.Find(target)) attendee->mayDraw = CB.CommandID == cmd::GiveBoard;
    if (target == ClientRec.UID) BoardAllowed = CB.CommandID == cmd::GiveBoard;
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
}

void TDM::DoToggleModeratorStatus() {
    if (!FromModerator(CB.UserID)) return;
    MemoryStream& payload = Payload();
    const uint32_t uid = ReadUInt32(payload);
    const int32_t status = ReadInt32(payload);
    PostWindowMessage(mainWindow_, wm::ModeratorStatusChanged, uid, status);
}

void TDM::DoSetOnlineStatus() {
    // No moderator check is made: each attendee's status arrives under its own UserID.
    const uint8_t status = ReadByteValue(Payload());
    if (Attendee* attendee = Attendees.Find(CB.UserID)) attendee->info.OnlineStatus = status;
    PostWindowMessage(mainWindow_, wm::OnlineStatusChanged, CB.UserID, status);
}

// 42 ("already running") and 45 ("already stopped") describe the recorder's
// state: the recording is shown as running or stopped accordingly.
void TDM::DoRecorderCommand() {
    // Posted state codes: 0 started, 1 start failed, 2 stopped, 3 stop failed, 4 paused. A state
    // of -1 posts nothing, as happens for a failed pause.
    const int result = CB.Result;
    qintptr state = -1;
    switch (CB.CommandID) {
    case cmd::StartRecorder:
        if (result == rc::Success || result == rc::RecorderAlreadyRunning) {
            FRecording = true;
            state = 0;
        } else {
            state = 1;
        }
        break;
    case cmd::StopRecorder:
        if (result == rc::Success || result == 45) {
            FRecording = false;
            state = 2;
        } else {
            state = 3;
        }
        break;
    case cmd::PauseRecorder:
        if (result == rc::Success) state = 4;
        break;
    }
    if (state >= 0) PostWindowMessage(mainWindow_, wm::RecorderState, state, result);
}

void TDM::DoContentsDone() {
    // Records the sender's UID in DoneContents, then refreshes the list.
    DoneContents.insert(uint32_t{CB.UserID});
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
}

void TDM::DoClientRequest() {
    const auto request = ReadRecord<TRequestPacket>(Payload());
    // The beep sounds before ApplyRequest, even for a request it rejects. The list is refreshed
    // only when ApplyRequest returns true.
    if (Settings.glb_BeepOnMotions && OnBeep) OnBeep(200, 50);
    if (!Attendees.ApplyRequest(request.FromUID, request.What)) return;
    PostWindowMessage(mainWindow_, wm::RefreshAttendees, 0, request.FromUID);
}

} // namespace kovira
