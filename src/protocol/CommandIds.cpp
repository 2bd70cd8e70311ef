/*
 * Holds one entry per protocol command identifier, pairing each with its printable name and the
 * connection it travels on, and answers lookups by identifier. The table is a constexpr array kept
 * in strictly ascending id order. A compile-time check enforces that order so FindCommand can
 * bisect the array with std::lower_bound. CommandTable exposes the same array for callers that
 * walk every command. Both return views into static storage that stay valid for the whole program.
 */
#include "CommandIds.h"

#include <algorithm>
#include <array>

namespace kovira {

namespace {

// Each name string matches its constant's spelling in cmd. The channel is Voice only for VoiceData
// and VoiceDataRelayed, and Video only for VideoLogin, VideoBuffer, VideoInformation,
// VideoFrameUpload and VideoFrameRequest. It is File only for UploadDocument, DownloadDocument,
// UploadDocument4, UploadDocument5 and UploadAcknowledge, and Session for every other entry,
// including SetVideoOn and SetVideoOff. A new command must be inserted at its numeric position,
// not appended, or the build fails.
constexpr CommandInfo kCommands[] = {
    {cmd::RoomHeader, "RoomHeader", CommandChannel::Session},
    {cmd::GetClientIDs, "GetClientIDs", CommandChannel::Session},
    {cmd::OldTextMessage, "OldTextMessage", CommandChannel::Session},
    {cmd::OldTextMessage5, "OldTextMessage5", CommandChannel::Session},
    {cmd::ObtainSpeakingChannel, "ObtainSpeakingChannel", CommandChannel::Session},
    {cmd::ReleaseSpeakingChannel, "ReleaseSpeakingChannel", CommandChannel::Session},
    {cmd::VoiceData, "VoiceData", CommandChannel::Voice},
    {cmd::NotifyLogin, "NotifyLogin", CommandChannel::Session},
    {cmd::PartNotify, "PartNotify", CommandChannel::Session},
    {cmd::ClientRequest, "ClientRequest", CommandChannel::Session},
    {cmd::UploadDocument, "UploadDocument", CommandChannel::File},
    {cmd::DocUploaded, "DocUploaded", CommandChannel::Session},
    {cmd::ListSharedDocuments, "ListSharedDocuments", CommandChannel::Session},
    {cmd::DownloadDocument, "DownloadDocument", CommandChannel::File},
    {cmd::VoiceDataRelayed, "VoiceDataRelayed", CommandChannel::Voice},
    {cmd::ForceContentFile, "ForceContentFile", CommandChannel::Session},
    {cmd::ForceContentURL, "ForceContentURL", CommandChannel::Session},
    {cmd::DualUserDisconnect, "DualUserDisconnect", CommandChannel::Session},
    {cmd::ClearMotions, "ClearMotions", CommandChannel::Session},
    {cmd::ClearPostItList, "ClearPostItList", CommandChannel::Session},
    {cmd::DeleteResource, "DeleteResource", CommandChannel::Session},
    {cmd::DeleteResource2, "DeleteResource2", CommandChannel::Session},
    {cmd::GiveVoice, "GiveVoice", CommandChannel::Session},
    {cmd::GiveBoard, "GiveBoard", CommandChannel::Session},
    {cmd::BanVoice, "BanVoice", CommandChannel::Session},
    {cmd::BanBoard, "BanBoard", CommandChannel::Session},
    {cmd::LoadPresentations, "LoadPresentations", CommandChannel::Session},
    {cmd::UploadDocument4, "UploadDocument4", CommandChannel::File},
    {cmd::UploadDocument5, "UploadDocument5", CommandChannel::File},
    {cmd::UploadAcknowledge, "UploadAcknowledge", CommandChannel::File},
    {cmd::ContentsDone, "ContentsDone", CommandChannel::Session},
    {cmd::SendPointer, "SendPointer", CommandChannel::Session},
    {cmd::HeartBeat, "HeartBeat", CommandChannel::Session},
    {cmd::DeleteResource4, "DeleteResource4", CommandChannel::Session},
    {cmd::Kick, "Kick", CommandChannel::Session},
    {cmd::Ping, "Ping", CommandChannel::Session},
    {cmd::SetOnlineStatus, "SetOnlineStatus", CommandChannel::Session},
    {cmd::CloseBrowserWindow, "CloseBrowserWindow", CommandChannel::Session},
    {cmd::SendPollResult, "SendPollResult", CommandChannel::Session},
    {cmd::ListVirtualRooms, "ListVirtualRooms", CommandChannel::Session},
    {cmd::JoinVirtualRoom, "JoinVirtualRoom", CommandChannel::Session},
    {cmd::LoadServerBoards, "LoadServerBoards", CommandChannel::Session},
    {cmd::ClearWhiteBoard, "ClearWhiteBoard", CommandChannel::Session},
    {cmd::XGetActiveBoard, "XGetActiveBoard", CommandChannel::Session},
    {cmd::XSetActiveBoard, "XSetActiveBoard", CommandChannel::Session},
    {cmd::ClientSystemRecord, "ClientSystemRecord", CommandChannel::Session},
    {cmd::StartRecorder, "StartRecorder", CommandChannel::Session},
    {cmd::StopRecorder, "StopRecorder", CommandChannel::Session},
    {cmd::PauseRecorder, "PauseRecorder", CommandChannel::Session},
    {cmd::ToggleModeratorStatus, "ToggleModeratorStatus", CommandChannel::Session},
    {cmd::PingPong, "PingPong", CommandChannel::Session},
    {cmd::VideoLogin, "VideoLogin", CommandChannel::Video},
    {cmd::SetVideoOn, "SetVideoOn", CommandChannel::Session},
    {cmd::SetVideoOff, "SetVideoOff", CommandChannel::Session},
    {cmd::VideoBuffer, "VideoBuffer", CommandChannel::Video},
    {cmd::VideoInformation, "VideoInformation", CommandChannel::Video},
    {cmd::VideoFrameUpload, "VideoFrameUpload", CommandChannel::Video},
    {cmd::VideoFrameRequest, "VideoFrameRequest", CommandChannel::Video},
    {cmd::GetRemotePorts, "GetRemotePorts", CommandChannel::Session},
    {cmd::TimeZoneInfo, "TimeZoneInfo", CommandChannel::Session},
    {cmd::GetClientStatusPack, "GetClientStatusPack", CommandChannel::Session},
    {cmd::UserMotion, "UserMotion", CommandChannel::Session},
    {cmd::SetBoardView, "SetBoardView", CommandChannel::Session},
    {cmd::GetBoardView, "GetBoardView", CommandChannel::Session},
    {cmd::SetURL, "SetURL", CommandChannel::Session},
    {cmd::GetURL, "GetURL", CommandChannel::Session},
    {cmd::RemoteAudioStatus, "RemoteAudioStatus", CommandChannel::Session},
    {cmd::UpdateAudioCodec, "UpdateAudioCodec", CommandChannel::Session},
    {cmd::UpdateMikes, "UpdateMikes", CommandChannel::Session},
    {cmd::GetChatStatus, "GetChatStatus", CommandChannel::Session},
    {cmd::SetChatStatus, "SetChatStatus", CommandChannel::Session},
    {cmd::TextMessage, "TextMessage", CommandChannel::Session},
    {cmd::TextMessageOther, "TextMessageOther", CommandChannel::Session},
    {cmd::SetUpTempRoom, "SetUpTempRoom", CommandChannel::Session},
    {cmd::ListTempRooms, "ListTempRooms", CommandChannel::Session},
    {cmd::ListRoomUsers, "ListRoomUsers", CommandChannel::Session},
    {cmd::RoomChangeNotify, "RoomChangeNotify", CommandChannel::Session},
    {cmd::PlaceUserInRoom, "PlaceUserInRoom", CommandChannel::Session},
    {cmd::SetNotesStatus, "SetNotesStatus", CommandChannel::Session},
    {cmd::GetNotesStatus, "GetNotesStatus", CommandChannel::Session},
    {cmd::GetBreakOutRoomsStatus, "GetBreakOutRoomsStatus", CommandChannel::Session},
    {cmd::AppShare_Start, "AppShare_Start", CommandChannel::Session},
    {cmd::AppShare_Stop, "AppShare_Stop", CommandChannel::Session},
    {cmd::AppShare_Frame, "AppShare_Frame", CommandChannel::Session},
    {cmd::AppShare_Control, "AppShare_Control", CommandChannel::Session},
    {cmd::AppShareRemoteControlPack, "AppShareRemoteControlPack", CommandChannel::Session},
    {cmd::AppShare_GetInitialStatus, "AppShare_GetInitialStatus", CommandChannel::Session},
    {cmd::AppShare_CurrentStatusChange, "AppShare_CurrentStatusChange", CommandChannel::Session},
    {cmd::TypeNotification, "TypeNotification", CommandChannel::Session},
    {cmd::GetAccountAdditionalData, "GetAccountAdditionalData", CommandChannel::Session},
    {cmd::NotifyLoginEx, "NotifyLoginEx", CommandChannel::Session},
    {cmd::SetServerConnectionSpeed, "SetServerConnectionSpeed", CommandChannel::Session},
    {cmd::CreateXBoard, "CreateXBoard", CommandChannel::Session},
    {cmd::RemoveXBoard, "RemoveXBoard", CommandChannel::Session},
    {cmd::XSendObjectCommand, "XSendObjectCommand", CommandChannel::Session},
    {cmd::LoadSingleBoard, "LoadSingleBoard", CommandChannel::Session},
    {cmd::LaunchSlide, "LaunchSlide", CommandChannel::Session},
    {cmd::XReorderItem, "XReorderItem", CommandChannel::Session},
    {cmd::LoadTextChatLog, "LoadTextChatLog", CommandChannel::Session},
    {cmd::ClearTextChatLog, "ClearTextChatLog", CommandChannel::Session},
    {cmd::Token, "Token", CommandChannel::Session},
    {cmd::RotateBoard, "RotateBoard", CommandChannel::Session},
    {cmd::AppShare_Force, "AppShare_Force", CommandChannel::Session},
    {cmd::ForceUserMotion, "ForceUserMotion", CommandChannel::Session},
};

// Uses >= rather than >, so two entries with the same id also fail the check; with duplicates
// FindCommand would return the first of them and the later one could never be found.
constexpr bool IsAscending() {
    for (size_t i = 1; i < std::size(kCommands); ++i)
        if (kCommands[i - 1].id >= kCommands[i].id) return false;
    return true;
}
// Evaluated at compile time, so an out-of-order or repeated id stops the build instead of making
// lookups miss at run time.
static_assert(IsAscending(), "the table is searched by bisection");

} // namespace

// The span refers to the static array itself, so it costs nothing and stays valid after the call;
// its order is the ascending id order checked above.
std::span<const CommandInfo> CommandTable() { return kCommands; }

// lower_bound returns the first entry whose id is not below the key, and a gap in the numbering
// lands on the next id up, which the equality test then rejects. For example, 9 finds VoiceData
// with channel Voice, 3 lands on OldTextMessage (4) and gives nullptr, and 200 runs past the last
// entry (167) and also gives nullptr.
const CommandInfo* FindCommand(uint16_t id) {
    const auto* it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                                      [](const CommandInfo& info, uint16_t key) { return info.id < key; });
    // The end check comes first so that it->id is never read past the array.
    return it != std::end(kCommands) && it->id == id ? it : nullptr;
}

} // namespace kovira
