#include "RelayPolicy.h"

#include "protocol/CommandIds.h"

#include <algorithm>
#include <array>

namespace kovira::server {

namespace {

// Only the server says these: a client sending one would be speaking for the
// server (a forged departure, a forged "your name was used elsewhere", ...).
constexpr std::array<uint16_t, 19> kServerOnly = {
    cmd::RoomHeader,        cmd::OldTextMessage,   cmd::OldTextMessage5,  cmd::NotifyLogin,
    cmd::PartNotify,        cmd::ClientRequest,    cmd::DocUploaded,      cmd::ListSharedDocuments,
    cmd::DualUserDisconnect, cmd::ListVirtualRooms, cmd::SetVideoOn,      cmd::SetVideoOff,
    cmd::SetURL,            cmd::RemoteAudioStatus, cmd::UpdateAudioCodec, cmd::RoomChangeNotify,
    cmd::AppShare_CurrentStatusChange, cmd::NotifyLoginEx, cmd::PingPong,
};

// Questions to the server. Passed on, the others would take them for a
// malformed answer. Until a handler answers them they are dropped; the
// speaking channel is granted by the server, never by relaying a request.
constexpr std::array<uint16_t, 10> kRequestsToServer = {
    cmd::ObtainSpeakingChannel, cmd::LoadServerBoards, cmd::XGetActiveBoard, cmd::GetBoardView,
    cmd::GetURL,                cmd::ListTempRooms,    cmd::ListRoomUsers,   cmd::GetBreakOutRoomsStatus,
    cmd::AppShare_GetInitialStatus, cmd::LoadTextChatLog,
};

// Moderator actions: grants, clearing, content pushed to everyone, the recorder.
constexpr std::array<uint16_t, 16> kModeratorsOnly = {
    cmd::ForceContentFile, cmd::ForceContentURL, cmd::ClearMotions,  cmd::GiveVoice,    cmd::GiveBoard,
    cmd::BanVoice,         cmd::BanBoard,        cmd::CloseBrowserWindow, cmd::StartRecorder, cmd::StopRecorder,
    cmd::PauseRecorder,    cmd::UpdateMikes,     cmd::ClearTextChatLog, cmd::ForceUserMotion, cmd::AppShare_Force,
    cmd::ClearPostItList,
};

template <size_t N>
bool Contains(const std::array<uint16_t, N>& ids, uint16_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

RelayRule RelayRuleFor(uint16_t commandID) {
    const CommandInfo* info = FindCommand(commandID);
    if (info == nullptr || info->channel != CommandChannel::Session) return RelayRule::Drop;
    if (Contains(kServerOnly, commandID) || Contains(kRequestsToServer, commandID)) return RelayRule::Drop;
    if (Contains(kModeratorsOnly, commandID)) return RelayRule::ModeratorsOnly;
    return RelayRule::Anyone;
}

} // namespace kovira::server
