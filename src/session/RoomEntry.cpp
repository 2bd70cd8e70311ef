// Entering a room, what follows a successful entry, removal and the
// session-level notices that end a connection.
#include "TDM.h"

#include "WindowMessage.h"
#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"
#include "protocol/ResultMessages.h"

#include <cstdio>

namespace kovira {

namespace {

// The entry reply: 54 bytes the client does not use, the room, the own record.
constexpr size_t kEntryPrefix = 54;
// Size of each record in a room-list reply; the records are skipped, not read.
constexpr size_t kRoomListRecord = 404;

// Whitespace here is space, tab, CR and LF; all-whitespace text gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

// Either the user type or the E_UserStatusID field can grant moderator rights.
bool TDM::HasModeratorRights() const {
    return IsModeratorType(ClientRec.UserTypeID) || IsModeratorType(ClientRec.E_UserStatusID);
}

void TDM::JoinVirtualRoom(int32_t roomID) {
    // The header's 16-bit field carries only the low half of the ID, and the full 32-bit ID
    // follows as payload: room 70000 (0x11170) puts 0x1170 in the header.
    TCommand header = FillCommand(cmd::JoinVirtualRoom, ClientRec.UID, static_cast<uint16_t>(roomID & 0xFFFF));
    SendCommand(header, &roomID, sizeof roomID);
}

void TDM::ApplyRoomHeader(const TRoomHeader& header) {
    RoomHdr = header;
    MikesCount = RoomHdr.MikesCount;
    AudioCodecID = RoomHdr.DefaultAudioCodecID;
}

void TDM::DoJoinVirtualRoom() {
    // In browser mode 1 the reply is ignored entirely, so no entry result is posted.
    if (ABrowserMode == 1) return;
    if (CB.Result != rc::Success) {
        // A refused entry clears the master room ID before the server's code is reported.
        pblMasterRoomID = 0;
        PostWindowMessage(mainWindow_, wm::RoomEntryFinished, CB.Result);
        return;
    }
    MemoryStream& payload = Payload();
    // A reply too short for its records changes nothing and fails the entry.
    if (payload.Remaining() < kEntryPrefix + sizeof(TRoomHeader) + sizeof(TClientRecord)) {
        PostWindowMessage(mainWindow_, wm::RoomEntryFinished, rc::OperationFailed);
        return;
    }
    // The room header and then the own record follow the skipped prefix, in the order the length
    // check above sized them.
    payload.Skip(kEntryPrefix);
    ApplyRoomHeader(ReadRecord<TRoomHeader>(payload));
    ClientRec = ReadRecord<TClientRecord>(payload);
    // IDs below 1000 leave the master room ID as it was.
    if (RoomHdr.ID >= 1000) pblMasterRoomID = RoomHdr.ID;
    PostWindowMessage(mainWindow_, wm::RoomEntryFinished, rc::Success);
}

void TDM::RoomEntryFinished(int result) {
    if (result != rc::Success) {
        char head[64];
        std::snprintf(head, sizeof head, "Access Denied ! [with response code: %d]", result);
        ui_.ShowMsgDlg(std::string(head) + "\r\n" + "Error description is: " + "\r\n" + ResultText(result),
                       MsgKind::Error, MsgButtons::Ok);
        // With browser mode 0 and start option 2 a failure closes the main window; otherwise only
        // the session flag drops.
        if (ABrowserMode == 0 && pblStartOption == 2) ui_.CloseMainWindow();
        else InSession = false;
        return;
    }
    ui_.OnRoomEntryStep(RoomEntryStep::RefreshCaption);
    ui_.OnRoomEntryStep(RoomEntryStep::RemoveAllBoards);
    InSession = true;
    FSessionEntered = NowLocal();
    ui_.OnRoomEntryStep(RoomEntryStep::ClearRoomWindows);
    GetClientIDs();
    ui_.OnRoomEntryStep(RoomEntryStep::ApplyRoomProperties);
    // A zero or negative server value means 5 buffers; a value of 8 stays 8.
    glb_NumPlayBackBuffers = RoomHdr.Reserved1 <= 0 ? 5 : RoomHdr.Reserved1;
    glb_NumMicBuffers = RoomHdr.Reserved2 <= 0 ? 5 : RoomHdr.Reserved2;
    ui_.OnRoomEntryStep(RoomEntryStep::StartVoice);
    PostWindowMessage(mainWindow_, wm::ChatStatus, 3);
    SendCommand(cmd::GetAccountAdditionalData);
    // A one-byte flag of 1 goes with the LoadServerBoards request.
    const uint8_t headersOnly = 1;
    SendCommand(cmd::LoadServerBoards, &headersOnly, 1);
    SendCommand(cmd::XGetActiveBoard);
    SendCommand(cmd::GetURL);
    SendCommand(cmd::GetBoardView);
    ui_.OnRoomEntryStep(RoomEntryStep::SetupModeratorControls);
    FRecording = false;
    ui_.OnRoomEntryStep(RoomEntryStep::OpenWelcome);
    SendCommand(cmd::AppShare_GetInitialStatus);
    SendCommand(cmd::GetClientStatusPack);
    SendCommand(cmd::GetChatStatus);
    SendCommand(cmd::GetNotesStatus);
    SendCommand(cmd::GetBreakOutRoomsStatus);
    Send_ClientSystemRecord();
    // The chat-log request carries pblMaxChatSize's raw bytes and is sent only in browser mode 0.
    if (ABrowserMode == 0) SendCommand(cmd::LoadTextChatLog, &pblMaxChatSize, sizeof pblMaxChatSize);
    ui_.OnRoomEntryStep(RoomEntryStep::BringToFront);
}

void TDM::DoListVirtualRooms() {
    MemoryStream& payload = Payload();
    while (payload.Remaining() >= kRoomListRecord) payload.Skip(kRoomListRecord);
    PostWindowMessage(mainWindow_, wm::RoomListRead, CB.Result);
}

void TDM::KickUser(uint32_t uid, const std::string& reason) {
    // The trimmed reason goes into a fixed AnsiStr<49> field after the user ID, the layout DoKick
    // reads.
    AnsiStr<49> field{};
    field.SetText(Trimmed(reason));
    MemoryStream payload;
    WriteUInt32(payload, uid);
    WriteRecord(payload, field);
    SendCommand(cmd::Kick, payload.Bytes().data(), payload.Size());
}

void TDM::DoKick() {
    // Only the server or a moderator of the room may remove anybody.
    if (CB.UserID != 0) {
        // Sender 0 passes as the server; an unknown sender, or one without a moderator user type,
        // is ignored without notice.
        const Attendee* sender = Attendees.Find(CB.UserID);
        if (!sender || !IsModeratorType(sender->info.UserTypeID)) return;
    }
    MemoryStream& payload = Payload();
    // Skips the four-byte user ID that KickUser writes before the reason.
    payload.Skip(4);
    pblKickReason = ReadRecord<AnsiStr<49>>(payload).Text();
    // The sender's ID goes with the message, 0 when the server removed the user.
    PostWindowMessage(mainWindow_, wm::Kicked, CB.UserID);
}

void TDM::DoDualUserDisconnect() {
    ui_.ShowMsgDlgLater("You were disconnected from the server because \r\nyour username was just used on another "
                        "computer.",
                        MsgKind::Warning);
}

// Each ping is answered with a heartbeat.
void TDM::DoPingPong() { SendHeartBeat(); }

} // namespace kovira
