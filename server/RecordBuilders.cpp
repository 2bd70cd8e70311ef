/*
 * Turns the server's members, rooms and configuration into the fixed-layout records of the
 * protocol. Each builder starts from a zeroed record and copies in only the fields it knows,
 * setting text fields through SetText.
 */
#include "RecordBuilders.h"

namespace kovira::server {

TClientRecord MakeClientRecord(const Member& member) {
    // The member must have an account; it is dereferenced without a check.
    const UserAccount& account = *member.account;
    TClientRecord record{};
    record.UID = member.uid;
    // RoomIndex gets the room's full ID, while E_RoomID below gets the 16-bit Index. For example,
    // ID 70000 gives RoomIndex 70000 and E_RoomID 4464.
    record.RoomIndex = member.room ? member.room->ID() : 0;
    record.DisplayName.SetText(account.userName);
    record.FullName.SetText(account.fullName);
    record.Email.SetText(account.email);
    // LoginIP and PeerIP both hold the remote address. Both stay empty, and the port stays 0, for
    // a member without a peer.
    record.LoginIP.SetText(member.peer ? member.peer->RemoteIP() : "");
    record.PeerIP.SetText(member.peer ? member.peer->RemoteIP() : "");
    record.PeerPort = member.peer ? member.peer->RemotePort() : 0;
    record.UserTypeID = member.userTypeID;
    record.LastAct = member.loginTime;
    record.E_RoomID = static_cast<uint16_t>(member.room ? member.room->Index() : 0);
    // The same userTypeID fills UserTypeID, the enroll status and the user status.
    record.E_EnrollStatusID = member.userTypeID;
    record.E_UserStatusID = member.userTypeID;
    record.E_LastLoginDateTime = member.loginTime;
    record.LocalLoginDateTime = member.loginTime;
    record.TimeBias = member.timeBias;
    record.SYS_SessionID.SetText(member.sessionID);
    record.OnlineStatus = member.onlineStatus;
    record.UserName.SetText(account.userName);
    return record;
}

TClientInfo MakeClientInfo(const Member& member) {
    const UserAccount& account = *member.account;
    // Holds the subset of MakeClientRecord's fields that TClientInfo has, taken from the same
    // member and account.
    TClientInfo info{};
    info.UID = member.uid;
    info.DisplayName.SetText(account.userName);
    info.FullName.SetText(account.fullName);
    info.Email.SetText(account.email);
    info.UserTypeID = member.userTypeID;
    info.LocalLoginDateTime = member.loginTime;
    info.TimeBias = member.timeBias;
    info.OnlineStatus = member.onlineStatus;
    info.UserName.SetText(account.userName);
    return info;
}

TClientStatusPacket MakeStatusPacket(const Member& member) {
    TClientStatusPacket packet{};
    packet.UID = member.uid;
    packet.MicrophoneStatus = member.microphoneStatus;
    packet.CameraStatus = member.cameraStatus;
    // The bool goes out as 1 or 0.
    packet.BoardAllowed = member.boardAllowed ? 1 : 0;
    packet.MotionMask = member.motionMask;
    return packet;
}

TRoomHeader MakeRoomHeader(const Room& room) {
    const RoomConfig& config = room.Config();
    TRoomHeader header{};
    header.ID = config.id;
    header.Name.SetText(config.name);
    header.Topic.SetText(config.topic);
    header.Description.SetText(config.description);
    header.CreateDateTime = room.CreateTime();
    header.Capacity = config.capacity;
    // The number of members in the room at the time the header is built, not a configured value.
    header._CountNow = static_cast<int32_t>(room.Members().size());
    header.InstructorName.SetText(config.instructorName);
    header.AllowRecordings = config.allowRecordings;
    header.AllowInvitations = config.allowInvitations;
    header.AllowAppShare = config.allowAppShare;
    header.AllowFullDupAudio = config.allowFullDupAudio;
    header.WelcomeURL.SetText(config.welcomeURL);
    header.AllowGraphCalculator = config.allowGraphCalculator;
    header.AllowOnlineExams = config.allowOnlineExams;
    header.AllowVideo = config.allowVideo;
    // The codec and speaker count come from the room's live fields, which moderators can change,
    // not from its configuration.
    header.DefaultAudioCodecID = room.audioCodecID;
    header.MikesCount = room.mikesCount;
    return header;
}

TAccountDataEx MakeAccountData(const ServerConfig& config) {
    TAccountDataEx data{};
    // The account ID is always 1.
    data.CID = 1;
    data.CompanyName.SetText(config.accountName);
    int32_t moderators = 0;
    // Counts the configured users with a moderator type, whether or not they are logged in.
    for (const UserAccount& user : config.users) moderators += IsModeratorType(user.userTypeID) ? 1 : 0;
    data.ModeratorsCount = moderators;
    data.CompanyLangCode.SetText("en");
    data.UserLangCode.SetText("en");
    // Sends the server's time-zone bias in minutes, from TimeZoneBiasMinutes.
    data.ServerTimeZone = TimeZoneBiasMinutes();
    return data;
}

} // namespace kovira::server
