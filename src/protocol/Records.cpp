/*
 * Pins the byte layout of the fixed wire records with compile-time checks on each total size and
 * on the offset of selected fields. It also provides two small helpers, for request kinds and
 * client information. The checks produce no code. Any change to a record that moves a listed field
 * or alters a size stops the build with a message naming the record and field.
 */
#include "Records.h"

namespace kovira {

// The wire layout, pinned field by field.
#define KOVIRA_AT(Record, Field, Offset) static_assert(offsetof(Record, Field) == (Offset), #Record "." #Field)

// The difference between successive offsets gives the room a field has: Date starts at 11 and the
// record ends at 32, leaving 21 bytes from Date to the end.
static_assert(sizeof(TVersionInfo) == 32);
KOVIRA_AT(TVersionInfo, Date, 11);

static_assert(sizeof(TSimpleLoginStructure) == 106);
KOVIRA_AT(TSimpleLoginStructure, Password, 4);
// UserName runs from 55 to the end at 106, so it has 51 bytes; Password spans the 51 bytes from 4
// up to UserName.
KOVIRA_AT(TSimpleLoginStructure, UserName, 55);

// A field without its own check is held in place only by the offsets around it and the total size.
static_assert(sizeof(TClientRecord) == 1119);
KOVIRA_AT(TClientRecord, RoomIndex, 4);
KOVIRA_AT(TClientRecord, DisplayName, 8);
KOVIRA_AT(TClientRecord, FullName, 29);
KOVIRA_AT(TClientRecord, Email, 158);
KOVIRA_AT(TClientRecord, Address, 287);
KOVIRA_AT(TClientRecord, CityID, 416);
KOVIRA_AT(TClientRecord, CityName, 420);
KOVIRA_AT(TClientRecord, CountryID, 471);
KOVIRA_AT(TClientRecord, ZipCode, 475);
KOVIRA_AT(TClientRecord, Phones, 496);
// CreateDateTime has the 8 bytes up to CreateIP at 605. The same 8-byte step recurs at BirthDate,
// LastAct, E_EnrollDateTime, E_LastLoginDateTime and LocalLoginDateTime.
KOVIRA_AT(TClientRecord, CreateDateTime, 597);
KOVIRA_AT(TClientRecord, CreateIP, 605);
KOVIRA_AT(TClientRecord, LoginIP, 626);
KOVIRA_AT(TClientRecord, UserTypeID, 647);
KOVIRA_AT(TClientRecord, SexID, 651);
KOVIRA_AT(TClientRecord, BirthDate, 655);
KOVIRA_AT(TClientRecord, Password, 663);
KOVIRA_AT(TClientRecord, PersonalityID, 714);
KOVIRA_AT(TClientRecord, Profession, 718);
KOVIRA_AT(TClientRecord, Languages, 819);
KOVIRA_AT(TClientRecord, SeatID, 920);
KOVIRA_AT(TClientRecord, Age, 924);
KOVIRA_AT(TClientRecord, PeerIP, 928);
KOVIRA_AT(TClientRecord, PeerPort, 944);
KOVIRA_AT(TClientRecord, LastAct, 948);
// E_RoomID has only 2 bytes, from 956 to 958.
KOVIRA_AT(TClientRecord, E_RoomID, 956);
KOVIRA_AT(TClientRecord, E_EnrollDateTime, 958);
KOVIRA_AT(TClientRecord, E_EnrollIP, 966);
KOVIRA_AT(TClientRecord, E_EnrollStatusID, 987);
KOVIRA_AT(TClientRecord, E_UserStatusID, 991);
KOVIRA_AT(TClientRecord, E_LastLoginIP, 995);
KOVIRA_AT(TClientRecord, E_LastLoginDateTime, 1016);
KOVIRA_AT(TClientRecord, LocalLoginDateTime, 1024);
KOVIRA_AT(TClientRecord, TimeBias, 1032);
KOVIRA_AT(TClientRecord, SYS_SessionID, 1036);
// OnlineStatus is a single byte, from 1067 to 1068; UserName then fills the last 51 bytes up to
// 1119.
KOVIRA_AT(TClientRecord, OnlineStatus, 1067);
KOVIRA_AT(TClientRecord, UserName, 1068);

// TClientInfo carries a subset of the TClientRecord fields at different offsets, for example
// DisplayName at 4 rather than 8, so neither record can be copied onto the other byte for byte.
static_assert(sizeof(TClientInfo) == 761);
KOVIRA_AT(TClientInfo, DisplayName, 4);
KOVIRA_AT(TClientInfo, FullName, 25);
KOVIRA_AT(TClientInfo, Email, 154);
KOVIRA_AT(TClientInfo, CityName, 283);
KOVIRA_AT(TClientInfo, CountryID, 334);
KOVIRA_AT(TClientInfo, UserTypeID, 338);
KOVIRA_AT(TClientInfo, SexID, 342);
KOVIRA_AT(TClientInfo, PersonalityID, 346);
KOVIRA_AT(TClientInfo, SeatID, 350);
KOVIRA_AT(TClientInfo, Profession, 354);
KOVIRA_AT(TClientInfo, ShortAddress, 455);
KOVIRA_AT(TClientInfo, Languages, 584);
KOVIRA_AT(TClientInfo, BirthDate, 685);
KOVIRA_AT(TClientInfo, Age, 693);
KOVIRA_AT(TClientInfo, LocalLoginDateTime, 697);
KOVIRA_AT(TClientInfo, TimeBias, 705);
KOVIRA_AT(TClientInfo, OnlineStatus, 709);
KOVIRA_AT(TClientInfo, UserName, 710);

static_assert(sizeof(TRoomHeader) == 1430);
KOVIRA_AT(TRoomHeader, Name, 4);
KOVIRA_AT(TRoomHeader, Topic, 205);
KOVIRA_AT(TRoomHeader, Description, 456);
KOVIRA_AT(TRoomHeader, CreateDateTime, 707);
KOVIRA_AT(TRoomHeader, CreatorID, 715);
KOVIRA_AT(TRoomHeader, SupervisorID, 719);
KOVIRA_AT(TRoomHeader, Capacity, 723);
KOVIRA_AT(TRoomHeader, AccessTypeID, 727);
KOVIRA_AT(TRoomHeader, ExpireDateTime, 731);
KOVIRA_AT(TRoomHeader, RoomStatusID, 739);
KOVIRA_AT(TRoomHeader, _CountNow, 743);
KOVIRA_AT(TRoomHeader, ServerBias, 747);
KOVIRA_AT(TRoomHeader, InstructorName, 751);
KOVIRA_AT(TRoomHeader, CurrentSpeakerID, 880);
KOVIRA_AT(TRoomHeader, BoardControlIn, 884);
KOVIRA_AT(TRoomHeader, AppShareIn, 888);
KOVIRA_AT(TRoomHeader, VideoIn, 892);
// SecretCode occupies 201 bytes, from 896 to AllowRecordings at 1097, after which the four Allow
// flags take one byte each before WelcomeURL at 1101.
KOVIRA_AT(TRoomHeader, SecretCode, 896);
KOVIRA_AT(TRoomHeader, AllowRecordings, 1097);
KOVIRA_AT(TRoomHeader, AllowInvitations, 1098);
KOVIRA_AT(TRoomHeader, AllowAppShare, 1099);
KOVIRA_AT(TRoomHeader, AllowFullDupAudio, 1100);
KOVIRA_AT(TRoomHeader, WelcomeURL, 1101);
KOVIRA_AT(TRoomHeader, AllowGraphCalculator, 1352);
KOVIRA_AT(TRoomHeader, AllowOnlineExams, 1353);
KOVIRA_AT(TRoomHeader, AllowVideo, 1354);
KOVIRA_AT(TRoomHeader, DefaultAudioCodecID, 1355);
KOVIRA_AT(TRoomHeader, DefaultVideoCodecID, 1359);
KOVIRA_AT(TRoomHeader, MikesCount, 1363);
KOVIRA_AT(TRoomHeader, Reserved1, 1367);
KOVIRA_AT(TRoomHeader, Reserved2, 1371);
KOVIRA_AT(TRoomHeader, Reserved3, 1375);
// CompanyID takes the last 4 bytes, from 1426 to 1430.
KOVIRA_AT(TRoomHeader, CompanyID, 1426);

static_assert(sizeof(TAccountDataEx) == 604);
KOVIRA_AT(TAccountDataEx, CompanyName, 4);
KOVIRA_AT(TAccountDataEx, ProdId, 260);
KOVIRA_AT(TAccountDataEx, ModeratorsCount, 264);
KOVIRA_AT(TAccountDataEx, CompanyLangCode, 268);
KOVIRA_AT(TAccountDataEx, UserLangCode, 289);
KOVIRA_AT(TAccountDataEx, HDDLimit, 310);
KOVIRA_AT(TAccountDataEx, CompanyDefTimeZone, 314);
KOVIRA_AT(TAccountDataEx, UserDefTimeZone, 318);
KOVIRA_AT(TAccountDataEx, ServerTimeZone, 322);
KOVIRA_AT(TAccountDataEx, SubDomain, 326);
KOVIRA_AT(TAccountDataEx, AccountURL, 455);
KOVIRA_AT(TAccountDataEx, Reserved1, 584);
KOVIRA_AT(TAccountDataEx, Reserved5, 600);

static_assert(sizeof(TFileInfo) == 773);
KOVIRA_AT(TFileInfo, FileName, 4);
KOVIRA_AT(TFileInfo, OriginalName, 205);
KOVIRA_AT(TFileInfo, FileSize, 406);
KOVIRA_AT(TFileInfo, FileType, 410);
KOVIRA_AT(TFileInfo, Comment, 431);
KOVIRA_AT(TFileInfo, UploadUser, 632);
KOVIRA_AT(TFileInfo, UploadDateTime, 761);
KOVIRA_AT(TFileInfo, CustomData, 769);

static_assert(sizeof(TTextMessageHeader) == 18);
KOVIRA_AT(TTextMessageHeader, ToID, 4);
KOVIRA_AT(TTextMessageHeader, RoomIndex, 8);
KOVIRA_AT(TTextMessageHeader, MessageType, 10);
KOVIRA_AT(TTextMessageHeader, MessageSize, 12);
// TheMessage spans the last 4 bytes of the 18.
KOVIRA_AT(TTextMessageHeader, TheMessage, 14);

static_assert(sizeof(TPingPacket) == 221);
KOVIRA_AT(TPingPacket, FromID, 4);
KOVIRA_AT(TPingPacket, ToID, 8);
KOVIRA_AT(TPingPacket, PingType, 12);
KOVIRA_AT(TPingPacket, MustReply, 14);
KOVIRA_AT(TPingPacket, MultipleAns, 15);
KOVIRA_AT(TPingPacket, AnswerMask, 16);
KOVIRA_AT(TPingPacket, Text, 20);

// MicrophoneStatus and CameraStatus are one byte each, BoardAllowed takes two and MotionMask four,
// leaving the 2-byte Unused13 at the end.
static_assert(sizeof(TClientStatusPacket) == 15);
KOVIRA_AT(TClientStatusPacket, MicrophoneStatus, 5);
KOVIRA_AT(TClientStatusPacket, CameraStatus, 6);
KOVIRA_AT(TClientStatusPacket, BoardAllowed, 7);
KOVIRA_AT(TClientStatusPacket, MotionMask, 9);
KOVIRA_AT(TClientStatusPacket, Unused13, 13);

static_assert(sizeof(TRequestPacket) == 221);
KOVIRA_AT(TRequestPacket, FromUID, 2);
KOVIRA_AT(TRequestPacket, ToUID, 6);
KOVIRA_AT(TRequestPacket, Time, 10);
// What is the single byte at 18, the type RequestKindName takes; Trailer is the one byte after the
// 201-byte Text.
KOVIRA_AT(TRequestPacket, What, 18);
KOVIRA_AT(TRequestPacket, Text, 19);
KOVIRA_AT(TRequestPacket, Trailer, 220);

static_assert(sizeof(TSessionHeader) == 740);
KOVIRA_AT(TSessionHeader, Name, 4);
KOVIRA_AT(TSessionHeader, SessionStartTime, 205);
KOVIRA_AT(TSessionHeader, SessionEndTime, 213);
KOVIRA_AT(TSessionHeader, SessionDuration, 221);
KOVIRA_AT(TSessionHeader, SessionSize, 225);
KOVIRA_AT(TSessionHeader, SessionDescription, 229);
KOVIRA_AT(TSessionHeader, TotalNumberOfBlocs, 480);
KOVIRA_AT(TSessionHeader, FileName, 484);

#undef KOVIRA_AT

// Maps the five known request kinds to display text and every other byte to "Other", so an unknown
// kind from a peer still gets a label.
const char* RequestKindName(uint8_t what) {
    switch (what) {
    case rkVoice: return "Voice";
    case rkBoard: return "Board";
    case rkRepeat: return "Repeat";
    case rkRaiseHand: return "Raise Hand";
    case rkLowerHand: return "Lower Hand";
    default: return "Other";
    }
}

// Only TimeBias is changed: a peer's 1000 becomes 0, while -120 or 720 passes through.
void NormalizeClientInfo(TClientInfo& info) { info.TimeBias = NormalizeTimeBias(info.TimeBias); }

} // namespace kovira
