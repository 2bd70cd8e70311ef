#pragma once

// The attendee list shows the session's attendees: these copy an attendee's
// state into its row.

#include "TKoviraUserList.h"
#include "session/AttendeeList.h"

namespace kovira {

// Copies every mark of `attendee` into `node`; the motion mask only when it changed,
// so the list's counters stay right.
void SyncNode(TUserNode& node, const Attendee& attendee);

// Adds (or refreshes) the row of `attendee`; the own user's row becomes `Me`.
TUserNode* ShowAttendee(TKoviraUserList& list, const Attendee& attendee, uint32_t ownUID);

// The list holds exactly the session's attendees, in the session's order for new rows.
void ShowAttendees(TKoviraUserList& list, const AttendeeList& attendees, uint32_t ownUID);

} // namespace kovira
