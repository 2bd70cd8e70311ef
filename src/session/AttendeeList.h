#pragma once

#include "protocol/Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kovira {

// One attendee of the room: its record as the server sent it and its live state.
struct Attendee {
    TClientInfo info{};
    std::string name; // FullName decoded
    uint8_t userType = utParticipant;
    uint8_t microphone = msNone;
    uint8_t camera = csNone;
    bool maySpeak = false;
    bool mayDraw = false;
    bool mayBroadcast = false;
    uint32_t motionMask = 0;
    // Marks other features set and the attendee list shows.
    int32_t typingStatus = 0;   // 1 while typing a chat message
    int32_t appShareStatus = 0; // 1 sharing its screen, 2 shared and remotely controlled
    int32_t motionIndex = 0;    // hand number, 0 none
    bool ready = false;         // the content last pushed has arrived
};

// The room's attendees, moderators first, each record owned by its entry.
class AttendeeList {
public:
    Attendee& Add(const TClientInfo& info, bool playback);
    // False when nobody with that UID is listed.
    bool Remove(uint32_t uid);
    void Clear() { attendees_.clear(); }
    Attendee* Find(uint32_t uid);
    const std::vector<std::unique_ptr<Attendee>>& All() const { return attendees_; }
    size_t Count() const { return attendees_.size(); }
    void ApplyStatus(const TClientStatusPacket& packet, bool playback);
    // A request (raise hand, ask for the microphone or camera) from an attendee:
    // false when nobody with that UID is listed.
    bool ApplyRequest(uint32_t uid, uint8_t kind);

private:
    std::vector<std::unique_ptr<Attendee>> attendees_;
};

} // namespace kovira
