/*
 * Copies the session's attendee state into the attendee list's rows. SyncNode sets each mark of
 * one row, ShowAttendee finds a row by UID or appends a new one and then syncs it, and
 * ShowAttendees syncs every attendee before removing each row whose UID is not among them.
 */
#include "AttendeeNodeSync.h"

#include <set>

namespace kovira {

void SyncNode(TUserNode& node, const Attendee& attendee) {
    // The row keeps a pointer to the attendee's info, not a copy of it.
    node.Data = &attendee.info;
    node.SetUserName(QString::fromStdString(attendee.name));
    node.SetUserType(attendee.userType);
    // Any online status above usBusy is shown as usBusy.
    node.SetOnlineStatus(static_cast<TUserOnlineStatus>(std::min<int>(attendee.info.OnlineStatus, usBusy)));
    node.SetMicrophoneStatus(attendee.microphone);
    node.SetCameraStatus(attendee.camera);
    node.SetTypingStatus(attendee.typingStatus);
    node.SetAppShareStatus(attendee.appShareStatus);
    node.SetReady(attendee.ready);
    node.VoiceAllowed = attendee.maySpeak;
    node.BoardAllowed = attendee.mayDraw;
    node.VideoAllowed = attendee.mayBroadcast;
    // SetMotionMask hands a raised hand the current hands count as its number again, so calling it
    // with an unchanged mask could renumber the hand.
    if (node.MotionMask() != attendee.motionMask) node.SetMotionMask(attendee.motionMask);
}

TUserNode* ShowAttendee(TKoviraUserList& list, const Attendee& attendee, uint32_t ownUID) {
    TUserNode* node = list.ItemByUID(attendee.info.UID);
    if (!node) node = list.Add(attendee.info.UID, QString::fromStdString(attendee.name));
    SyncNode(*node, attendee);
    if (attendee.info.UID == ownUID) list.Me = node;
    return node;
}

void ShowAttendees(TKoviraUserList& list, const AttendeeList& attendees, uint32_t ownUID) {
    std::set<uint32_t> present;
    for (const auto& attendee : attendees.All()) {
        present.insert(uint32_t{attendee->info.UID});
        ShowAttendee(list, *attendee, ownUID);
    }
    // Walks from the end because Remove erases from the list's items, shifting every later index;
    // going backwards keeps the indices still to visit valid.
    for (int i = list.GetCount() - 1; i >= 0; --i)
        if (!present.count(list.GetItem(i)->UID())) list.Remove(list.GetItem(i)->UID());
}

} // namespace kovira
