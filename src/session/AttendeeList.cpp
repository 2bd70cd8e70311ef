/*
 * Keeps the room's attendees as owned entries, one per UID, with moderators in front. Add builds
 * an entry from a server record, ApplyStatus overwrites its live state from a status packet, and
 * ApplyRequest toggles pending microphone or camera requests. In playback every attendee may
 * speak. Entries are heap objects, so references from Add or Find stay valid until that entry is
 * removed.
 */
#include "AttendeeList.h"

#include <algorithm>

namespace kovira {

Attendee& AttendeeList::Add(const TClientInfo& info, bool playback) {
    // Removing first keeps at most one entry per UID, which matters because Remove erases only the
    // first match.
    Remove(info.UID); // a repeated notice replaces the entry
    auto attendee = std::make_unique<Attendee>();
    attendee->info = info;
    NormalizeClientInfo(attendee->info);
    attendee->name = info.FullName.Text();
    const int32_t type = info.UserTypeID;
    // Super moderators go to the back like participants and get maySpeak only in playback; only
    // utModerator goes in front.
    if (type == kUserTypeSuperModerator) attendee->userType = utSuperModerator;
    else if (type == kUserTypeModerator) attendee->userType = utModerator;
    else attendee->userType = utParticipant;

    const bool moderator = attendee->userType == utModerator;
    attendee->maySpeak = moderator || playback;
    attendee->microphone = attendee->maySpeak ? msGranted : msForbidden;
    // Each new moderator goes before all others, so the latest moderator is listed first.
    if (moderator) {
        attendees_.insert(attendees_.begin(), std::move(attendee));
        return *attendees_.front();
    }
    attendees_.push_back(std::move(attendee));
    return *attendees_.back();
}

bool AttendeeList::Remove(uint32_t uid) {
    const auto it = std::find_if(attendees_.begin(), attendees_.end(),
                                 [uid](const auto& attendee) { return attendee->info.UID == uid; });
    if (it == attendees_.end()) return false;
    attendees_.erase(it);
    return true;
}

Attendee* AttendeeList::Find(uint32_t uid) {
    for (auto& attendee : attendees_)
        if (attendee->info.UID == uid) return attendee.get();
    return nullptr;
}

void AttendeeList::ApplyStatus(const TClientStatusPacket& packet, bool playback) {
    Attendee* attendee = Find(packet.UID);
    if (!attendee) return;
    attendee->motionMask = packet.MotionMask;
    attendee->microphone = packet.MicrophoneStatus;
    attendee->camera = packet.CameraStatus;
    attendee->maySpeak = packet.MicrophoneStatus == msGranted || packet.MicrophoneStatus == msSpeaking;
    // Playback overrides the packet's microphone and camera, but mayBroadcast and mayDraw still
    // come from the packet.
    if (playback) {
        attendee->maySpeak = true;
        if (attendee->microphone != msSpeaking) attendee->microphone = msGranted;
        attendee->camera = csNone;
    }
    attendee->mayBroadcast = packet.CameraStatus == csGranted || packet.CameraStatus == csBroadcast;
    attendee->mayDraw = packet.BoardAllowed != 0;
}

bool AttendeeList::ApplyRequest(uint32_t uid, uint8_t kind) {
    Attendee* attendee = Find(uid);
    if (!attendee) return false;
    attendee->motionIndex = 0;
    // Any request kind, unknown ones included, clears the hand number; a granted or speaking
    // microphone and a camera that is neither none nor requesting stay as they are.
    if (kind == kRequestMicrophone) {
        // A second request withdraws the first.
        if (attendee->microphone == msNone || attendee->microphone == msForbidden) attendee->microphone = msRequesting;
        else if (attendee->microphone == msRequesting) attendee->microphone = msNone;
    } else if (kind == kRequestCamera) {
        if (attendee->camera == csNone) attendee->camera = csRequesting;
        else if (attendee->camera == csRequesting) attendee->camera = csNone;
    }
    return true;
}

} // namespace kovira
