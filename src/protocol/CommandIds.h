/*
 * Names every command identifier of the protocol as a 16-bit constant and declares the record that
 * ties an identifier to its name and connection. The constants are the keys of the table in
 * CommandIds.cpp, which must list each of them in ascending order. The lookup functions declared
 * here read that table.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kovira {

// Command identifiers. Where one name covers several identifiers, the
// suffix tells them apart.
namespace cmd {
// Values rise with declaration order but leave gaps, such as 3, 8, 10 and 11; FindCommand returns
// nullptr for a gap, since no table entry carries it.
constexpr uint16_t RoomHeader = 1;
constexpr uint16_t GetClientIDs = 2;
constexpr uint16_t OldTextMessage = 4;
// Here the suffix equals the identifier, unlike DeleteResource2 (40) or UploadDocument4 (50),
// where it is a type number.
constexpr uint16_t OldTextMessage5 = 5;
constexpr uint16_t ObtainSpeakingChannel = 6;
constexpr uint16_t ReleaseSpeakingChannel = 7;
// One of only two identifiers that the table places on the voice connection, the other being
// VoiceDataRelayed.
constexpr uint16_t VoiceData = 9;          // client to server, voice connection
constexpr uint16_t NotifyLogin = 12;
constexpr uint16_t PartNotify = 13;
constexpr uint16_t ClientRequest = 15;
constexpr uint16_t UploadDocument = 16;    // file connection
constexpr uint16_t DocUploaded = 17;
constexpr uint16_t ListSharedDocuments = 18;
constexpr uint16_t DownloadDocument = 19;  // file connection
constexpr uint16_t VoiceDataRelayed = 27;  // server to client, voice connection
constexpr uint16_t ForceContentFile = 30;
constexpr uint16_t ForceContentURL = 32;
constexpr uint16_t DualUserDisconnect = 33;
constexpr uint16_t ClearMotions = 36;
constexpr uint16_t ClearPostItList = 37;
constexpr uint16_t DeleteResource = 38;    // resource type 0
constexpr uint16_t DeleteResource2 = 40;   // resource type 2
constexpr uint16_t GiveVoice = 41;
constexpr uint16_t GiveBoard = 42;
constexpr uint16_t BanVoice = 43;
constexpr uint16_t BanBoard = 44;
constexpr uint16_t LoadPresentations = 49;
constexpr uint16_t UploadDocument4 = 50;   // file connection, document type 4
constexpr uint16_t UploadDocument5 = 51;   // file connection, document type 5
constexpr uint16_t UploadAcknowledge = 52; // file connection
constexpr uint16_t ContentsDone = 55;
constexpr uint16_t SendPointer = 56;
constexpr uint16_t HeartBeat = 57;
constexpr uint16_t DeleteResource4 = 58;   // resource type 4
constexpr uint16_t Kick = 60;
constexpr uint16_t Ping = 63;
constexpr uint16_t SetOnlineStatus = 64;
constexpr uint16_t CloseBrowserWindow = 65;
constexpr uint16_t SendPollResult = 66;
constexpr uint16_t ListVirtualRooms = 74;
constexpr uint16_t JoinVirtualRoom = 75;
constexpr uint16_t LoadServerBoards = 79;
constexpr uint16_t ClearWhiteBoard = 80;
constexpr uint16_t XGetActiveBoard = 81;
constexpr uint16_t XSetActiveBoard = 82;
constexpr uint16_t ClientSystemRecord = 95;
constexpr uint16_t StartRecorder = 96;
constexpr uint16_t StopRecorder = 97;
constexpr uint16_t PauseRecorder = 98;
constexpr uint16_t ToggleModeratorStatus = 99;
constexpr uint16_t PingPong = 100;
constexpr uint16_t VideoLogin = 106;       // video connection
// Unlike its neighbours 106 and 109 to 112, this one and SetVideoOff travel on the session
// connection.
constexpr uint16_t SetVideoOn = 107;
constexpr uint16_t SetVideoOff = 108;
constexpr uint16_t VideoBuffer = 109;      // video connection
constexpr uint16_t VideoInformation = 110; // video connection
constexpr uint16_t VideoFrameUpload = 111; // video connection
constexpr uint16_t VideoFrameRequest = 112;// video connection
constexpr uint16_t GetRemotePorts = 113;
constexpr uint16_t TimeZoneInfo = 114;
constexpr uint16_t GetClientStatusPack = 115;
constexpr uint16_t UserMotion = 117;
constexpr uint16_t SetBoardView = 118;
constexpr uint16_t GetBoardView = 119;
constexpr uint16_t SetURL = 120;
constexpr uint16_t GetURL = 121;
constexpr uint16_t RemoteAudioStatus = 122;
constexpr uint16_t UpdateAudioCodec = 124;
constexpr uint16_t UpdateMikes = 125;
constexpr uint16_t GetChatStatus = 128;
constexpr uint16_t SetChatStatus = 129;
constexpr uint16_t TextMessage = 130;      // ordinary chat and session notes
constexpr uint16_t TextMessageOther = 131; // the other message types
constexpr uint16_t SetUpTempRoom = 133;
constexpr uint16_t ListTempRooms = 134;
constexpr uint16_t ListRoomUsers = 135;
constexpr uint16_t RoomChangeNotify = 136;
constexpr uint16_t PlaceUserInRoom = 137;
constexpr uint16_t SetNotesStatus = 138;
constexpr uint16_t GetNotesStatus = 139;
constexpr uint16_t GetBreakOutRoomsStatus = 140;
constexpr uint16_t AppShare_Start = 141;
constexpr uint16_t AppShare_Stop = 142;
// Even though it carries frames, this identifier is a Session entry in the table, as is every
// AppShare identifier.
constexpr uint16_t AppShare_Frame = 144;
constexpr uint16_t AppShare_Control = 145;
constexpr uint16_t AppShareRemoteControlPack = 147;
constexpr uint16_t AppShare_GetInitialStatus = 148;
constexpr uint16_t AppShare_CurrentStatusChange = 149;
constexpr uint16_t TypeNotification = 151;
constexpr uint16_t GetAccountAdditionalData = 152;
constexpr uint16_t NotifyLoginEx = 153;
constexpr uint16_t SetServerConnectionSpeed = 154;
constexpr uint16_t CreateXBoard = 156;
constexpr uint16_t RemoveXBoard = 157;
constexpr uint16_t XSendObjectCommand = 158;
constexpr uint16_t LoadSingleBoard = 159;
constexpr uint16_t LaunchSlide = 160;
constexpr uint16_t XReorderItem = 161;
constexpr uint16_t LoadTextChatLog = 162;
constexpr uint16_t ClearTextChatLog = 163;
constexpr uint16_t Token = 164;
constexpr uint16_t RotateBoard = 165;
constexpr uint16_t AppShare_Force = 166;
// The largest identifier; FindCommand rejects anything above it.
constexpr uint16_t ForceUserMotion = 167;
} // namespace cmd

// The connection a command travels on.
enum class CommandChannel : uint8_t { Session, Voice, Video, File };

// A row of the command table: the id it describes, its printable name and the connection it
// belongs to.
struct CommandInfo {
    // Unique across the table and the key FindCommand searches by.
    uint16_t id;
    // Views a string literal in the constexpr table, so it owns nothing, and it is never empty for
    // a table entry.
    std::string_view name;
    // Gives the connection a command is expected on; an id with no entry has no channel at all,
    // since FindCommand returns nullptr for it.
    CommandChannel channel;
};

// Every identifier of the protocol, in ascending order.
std::span<const CommandInfo> CommandTable();
// The entry for id, or nullptr for an identifier the protocol does not have.
const CommandInfo* FindCommand(uint16_t id);

} // namespace kovira
