#pragma once

// The fixed records that travel in command payloads. Each is packed, copied
// to and from the wire whole, and its size and every offset are pinned below.
// Fields are unaligned: copy them out by value; binding a reference to one
// (as test macros and std::min do) is undefined behaviour.

#include "DateTime.h"
#include "ShortString.h"

#include <cstddef>
#include <cstdint>

namespace kovira {

using Bool = uint8_t; // 0 false, 1 true; a byte, so any value a peer sends is safe to hold

enum TOnlineStatus : uint8_t { osOnline = 0, osAway = 1, osBusy = 2 };
enum TMicrophoneStatus : uint8_t { msNone = 0, msRequesting = 1, msGranted = 2, msForbidden = 3, msSpeaking = 4 };
enum TCameraStatus : uint8_t { csNone = 0, csRequesting = 1, csGranted = 2, csForbidden = 3, csBroadcast = 4 };
enum TUserType : uint8_t { utParticipant = 0, utModerator = 1, utSuperModerator = 2 };
enum TAppShareStatus : uint8_t { assNone = 0, assRunning = 1, assPaused = 2 };

// Values of UserTypeID.
constexpr int32_t kUserTypeParticipant = 0;
constexpr int32_t kUserTypeModerator = 1000;
constexpr int32_t kUserTypeSuperModerator = 2000;

#pragma pack(push, 1)

struct TVersionInfo {
    AnsiStr<10> Version;
    AnsiStr<20> Date;
};

struct TSimpleLoginStructure {
    uint32_t UID;
    AnsiStr<50> Password;
    AnsiStr<50> UserName;
};

struct TClientRecord {
    uint32_t UID;
    int32_t RoomIndex;
    AnsiStr<20> DisplayName;
    Utf8Str<128> FullName;
    AnsiStr<128> Email;
    AnsiStr<128> Address;
    int32_t CityID;
    AnsiStr<50> CityName;
    int32_t CountryID;
    AnsiStr<20> ZipCode;
    AnsiStr<100> Phones;
    TDateTime CreateDateTime;
    AnsiStr<20> CreateIP;
    AnsiStr<20> LoginIP;
    int32_t UserTypeID;
    AnsiStr<3> SexID;
    TDateTime BirthDate;
    AnsiStr<50> Password;
    int32_t PersonalityID;
    AnsiStr<100> Profession;
    AnsiStr<100> Languages;
    int32_t SeatID;
    int32_t Age;
    AnsiStr<15> PeerIP;
    int32_t PeerPort;
    TDateTime LastAct;
    uint16_t E_RoomID;
    TDateTime E_EnrollDateTime;
    AnsiStr<20> E_EnrollIP;
    int32_t E_EnrollStatusID;
    int32_t E_UserStatusID;
    AnsiStr<20> E_LastLoginIP;
    TDateTime E_LastLoginDateTime;
    TDateTime LocalLoginDateTime;
    int32_t TimeBias;
    AnsiStr<30> SYS_SessionID;
    uint8_t OnlineStatus; // TOnlineStatus
    AnsiStr<50> UserName;
};

struct TClientInfo {
    uint32_t UID;
    AnsiStr<20> DisplayName;
    Utf8Str<128> FullName;
    AnsiStr<128> Email;
    AnsiStr<50> CityName;
    int32_t CountryID;
    int32_t UserTypeID;
    AnsiStr<3> SexID;
    int32_t PersonalityID;
    int32_t SeatID;
    AnsiStr<100> Profession;
    AnsiStr<128> ShortAddress;
    AnsiStr<100> Languages;
    TDateTime BirthDate;
    int32_t Age;
    TDateTime LocalLoginDateTime;
    int32_t TimeBias;
    uint8_t OnlineStatus; // TOnlineStatus
    AnsiStr<50> UserName;
};

struct TRoomHeader {
    int32_t ID;
    Utf8Str<200> Name;
    AnsiStr<250> Topic;
    AnsiStr<250> Description;
    TDateTime CreateDateTime;
    uint32_t CreatorID;
    uint32_t SupervisorID;
    int32_t Capacity;
    int32_t AccessTypeID;
    TDateTime ExpireDateTime;
    int32_t RoomStatusID;
    int32_t _CountNow;
    int32_t ServerBias;
    AnsiStr<128> InstructorName;
    uint32_t CurrentSpeakerID;
    uint32_t BoardControlIn;
    uint32_t AppShareIn;
    uint32_t VideoIn;
    AnsiStr<200> SecretCode;
    Bool AllowRecordings;
    Bool AllowInvitations;
    Bool AllowAppShare;
    Bool AllowFullDupAudio;
    AnsiStr<250> WelcomeURL;
    Bool AllowGraphCalculator;
    Bool AllowOnlineExams;
    Bool AllowVideo;
    int32_t DefaultAudioCodecID;
    int32_t DefaultVideoCodecID;
    int32_t MikesCount;
    int32_t Reserved1; // playback buffers
    int32_t Reserved2; // microphone buffers
    AnsiStr<50> Reserved3;
    int32_t CompanyID;
};

struct TAccountDataEx {
    int32_t CID;
    AnsiStr<255> CompanyName;
    int32_t ProdId;
    int32_t ModeratorsCount;
    AnsiStr<20> CompanyLangCode;
    AnsiStr<20> UserLangCode;
    int32_t HDDLimit;
    int32_t CompanyDefTimeZone;
    int32_t UserDefTimeZone;
    int32_t ServerTimeZone;
    AnsiStr<128> SubDomain;
    AnsiStr<128> AccountURL;
    int32_t Reserved1;
    int32_t Reserved2;
    int32_t Reserved3;
    int32_t Reserved4;
    int32_t Reserved5;
};

struct TFileInfo {
    int32_t ID;
    AnsiStr<200> FileName;
    AnsiStr<200> OriginalName;
    int32_t FileSize;
    AnsiStr<20> FileType;
    AnsiStr<200> Comment;
    AnsiStr<128> UploadUser; // the uploader's FullName bytes, copied as they are
    TDateTime UploadDateTime;
    int32_t CustomData;
};

// The fixed part in front of a chat text; see TextMessage.h for the wire form.
struct TTextMessageHeader {
    uint32_t FromID;
    uint32_t ToID;
    uint16_t RoomIndex;
    uint16_t MessageType;
    uint16_t MessageSize;
    uint32_t TheMessage; // the sender's memory reference: meaningless here, sent as 0
};

struct TPingPacket {
    uint32_t ID;
    uint32_t FromID;
    uint32_t ToID;
    uint16_t PingType;
    Bool MustReply;
    Bool MultipleAns;
    uint32_t AnswerMask;
    Utf8Str<200> Text;
};

struct TClientStatusPacket {
    uint32_t UID;
    uint8_t Unused4;
    uint8_t MicrophoneStatus; // TMicrophoneStatus
    uint8_t CameraStatus;     // TCameraStatus
    Bool BoardAllowed;
    uint8_t Unused8;
    uint32_t MotionMask;
    uint8_t Unused13[2];
};

struct TRequestPacket {
    uint8_t Unused0[2];
    uint32_t FromUID;
    uint32_t ToUID;
    TDateTime Time;
    uint8_t What;
    AnsiStr<200> Text;
    uint8_t Trailer;
};

struct TSessionHeader {
    int32_t ID;
    AnsiStr<200> Name;
    TDateTime SessionStartTime;
    TDateTime SessionEndTime;
    int32_t SessionDuration;
    uint32_t SessionSize;
    AnsiStr<250> SessionDescription;
    uint32_t TotalNumberOfBlocs;
    AnsiStr<255> FileName;
};

#pragma pack(pop)

// Request kinds of TRequestPacket.What.
enum TRequestKind : uint8_t { rkVoice = 0, rkBoard = 1, rkRepeat = 2, rkRaiseHand = 4, rkLowerHand = 5 };
// The request kinds that change an attendee's microphone or camera mark.
constexpr uint8_t kRequestMicrophone = 8;
constexpr uint8_t kRequestCamera = 9;
// "Voice", "Board", "Repeat", "Raise Hand", "Lower Hand" or "Other".
const char* RequestKindName(uint8_t what);

// A user has moderator rights from UserTypeID 1000 on (super moderators included).
constexpr bool IsModeratorType(int32_t userTypeID) { return userTypeID >= kUserTypeModerator; }

// Applies the receiving rules to an attendee record straight off the wire.
void NormalizeClientInfo(TClientInfo& info);

} // namespace kovira
