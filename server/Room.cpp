/*
 * Keeps a room's member list and its capacity check. Add and Remove keep that list and each
 * member's room pointer in step.
 */
#include "Room.h"

#include <algorithm>

namespace kovira::server {

Room::Room(RoomConfig config)
    : mikesCount(config.mikesCount), audioCodecID(config.audioCodecID), config_(std::move(config)),
      created_(NowLocal()) {}

bool Room::IsFull() const {
    // A capacity of 0 or less means no limit. With capacity 10, the tenth member makes the room
    // full.
    return config_.capacity > 0 && members_.size() >= static_cast<size_t>(config_.capacity);
}

void Room::Add(Member& member) {
    // Adding a member twice leaves one entry, but the room pointer is set either way.
    if (std::find(members_.begin(), members_.end(), &member) == members_.end()) members_.push_back(&member);
    member.room = this;
}

void Room::Remove(Member& member) {
    std::erase(members_, &member);
    // Clears the pointer only if it still names this room, so a member already moved elsewhere
    // keeps its new room.
    if (member.room == this) member.room = nullptr;
}

} // namespace kovira::server
