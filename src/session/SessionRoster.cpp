// The room's header, its attendees and their live status.
#include "TDM.h"

#include "WindowMessage.h"
#include "protocol/PayloadStream.h"

namespace kovira {

namespace {

// The count at the head of the client-ID list fills a whole TClientInfo-sized slot, but only its
// first 4 bytes are read.
constexpr size_t kCountRecord = sizeof(TClientInfo);

} // namespace

// Updates the attendee list. For the own UID, the rights stored on the attendee are then copied
// back into the session's voice, video and board flags.
void TDM::ApplyStatusPacket(const TClientStatusPacket& packet) {
    Attendees.ApplyStatus(packet, ABrowserMode != 0);
    if (packet.UID != ClientRec.UID) return;
    if (const Attendee* own = Attendees.Find(packet.UID)) {
        VoiceAllowed = own->maySpeak;
        FVideoAllowed = own->mayBroadcast;
        BoardAllowed = own->mayDraw;
    }
}

void TDM::DoRoomHeader() { ApplyRoomHeader(ReadRecord<TRoomHeader>(Payload())); }

// Replaces the whole list. For a count of 3, the rest of the count slot is skipped and three
// records are read.
void TDM::DoGetClientIDs() {
    Attendees.Clear();
    MemoryStream& payload = Payload();
    const int32_t count = ReadInt32(payload);
    payload.Skip(kCountRecord - sizeof count);
    for (int32_t i = 0; i < count; ++i)
        Attendees.Add(ReadRecord<TClientInfo>(payload), ABrowserMode != 0);
    ui_.OnRoomEntryStep(RoomEntryStep::RefreshCaption);
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
}

void TDM::AnnounceArrival(const Attendee& attendee) {
    if (ABrowserMode == 0 && Settings.glb_BeepOnUserConnect && OnBeep) OnBeep(3000, 300);
    if (!Settings.glb_HideSystemMessagesInChat && OnSystemLine) OnSystemLine("\u00bb " + attendee.name + " joined the session");
}

void TDM::DoNotifyLogin() {
    AnnounceArrival(Attendees.Add(ReadRecord<TClientInfo>(Payload()), ABrowserMode != 0));
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
}

void TDM::DoNotifyLoginEx() {
    MemoryStream& payload = Payload();
    const auto info = ReadRecord<TClientInfo>(payload);
    // The extended notice carries the status packet directly after the client info, so the new
    // attendee's rights apply at once.
    const auto status = ReadRecord<TClientStatusPacket>(payload);
    AnnounceArrival(Attendees.Add(info, ABrowserMode != 0));
    ApplyStatusPacket(status);
    ui_.OnRoomEntryStep(RoomEntryStep::RefreshCaption);
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
}

void TDM::DoPartNotfy() {
    // An unknown UID gets no chat line or beep, but the list and caption are still refreshed.
    if (const Attendee* leaving = Attendees.Find(CB.UserID)) {
        if (!Settings.glb_HideSystemMessagesInChat && OnSystemLine) OnSystemLine("\u00ab " + leaving->name + " left the session");
        Attendees.Remove(CB.UserID);
        if (ABrowserMode == 0 && Settings.glb_BeepOnUserDisconnect && OnBeep) OnBeep(10000, 300);
    }
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
    ui_.OnRoomEntryStep(RoomEntryStep::RefreshCaption);
}

void TDM::DoGetClientStatusPack() {
    MemoryStream& payload = Payload();
    try {
        // Reads only whole status packets. Trailing bytes shorter than a packet are ignored, and a
        // read error stops the loop but keeps the packets already applied.
        while (payload.Remaining() >= sizeof(TClientStatusPacket))
            ApplyStatusPacket(ReadRecord<TClientStatusPacket>(payload));
    } catch (const StreamReadError&) {
    }
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
}

void TDM::DoGetAccountAdditionalData() {
    pblAccountData = ReadRecord<TAccountDataEx>(Payload());
    PostWindowMessage(mainWindow_, wm::AccountDataStored);
}

} // namespace kovira
