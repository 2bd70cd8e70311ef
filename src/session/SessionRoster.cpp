// The room's header, its attendees and their live status.
#include "TDM.h"

#include "WindowMessage.h"
#include "protocol/PayloadStream.h"

namespace kovira {

namespace {

constexpr size_t kCountRecord = sizeof(TClientInfo);

} // namespace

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

void TDM::DoNotifyLogin() {
    Attendees.Add(ReadRecord<TClientInfo>(Payload()), ABrowserMode != 0);
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
}

void TDM::DoNotifyLoginEx() {
    MemoryStream& payload = Payload();
    const auto info = ReadRecord<TClientInfo>(payload);
    const auto status = ReadRecord<TClientStatusPacket>(payload);
    Attendees.Add(info, ABrowserMode != 0);
    ApplyStatusPacket(status);
    ui_.OnRoomEntryStep(RoomEntryStep::RefreshCaption);
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
}

void TDM::DoPartNotfy() {
    Attendees.Remove(CB.UserID);
    PostWindowMessage(mainWindow_, wm::RefreshAttendees);
    ui_.OnRoomEntryStep(RoomEntryStep::RefreshCaption);
}

void TDM::DoGetClientStatusPack() {
    MemoryStream& payload = Payload();
    try {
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
