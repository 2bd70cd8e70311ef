#pragma once

#include "ChatLog.h"
#include "BoardStore.h"
#include "Member.h"
#include "ServerConfig.h"
#include "protocol/DateTime.h"

#include <cstdint>
#include <vector>

namespace kovira::server {

// One room and who is in it, in order of arrival.
class Room {
public:
    explicit Room(RoomConfig config);

    const RoomConfig& Config() const { return config_; }
    int32_t ID() const { return config_.id; }
    // What goes in the RoomIndex field of headers about this room.
    uint16_t Index() const { return static_cast<uint16_t>(config_.id & 0xFFFF); }
    TDateTime CreateTime() const { return created_; }

    const std::vector<Member*>& Members() const { return members_; }
    bool IsFull() const;
    void Add(Member& member);
    void Remove(Member& member);

    // Chat and notes permissions, set by moderators (0: everything allowed).
    int32_t chatStatus = 0;
    // Simultaneous speakers and audio codec, changed by moderators (125, 124).
    int32_t mikesCount = 0;
    int32_t audioCodecID = 0;
    int32_t notesStatus = 0;
    ChatLog chatLog;

    // The session recorder of this room.
    bool recording = false;
    bool recordingPaused = false;
    // The room's whiteboards.
    BoardStore boards;

private:
    RoomConfig config_;
    TDateTime created_;
    std::vector<Member*> members_;
};

} // namespace kovira::server
