#pragma once

#include "Room.h"
#include "ServerConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kovira::server {

// Every room the server serves, by identifier. Rooms live as long as the
// server; later work (breakout rooms) adds and removes rooms here.
class RoomRegistry {
public:
    explicit RoomRegistry(const std::vector<RoomConfig>& rooms);

    Room* Find(int32_t id);
    size_t Count() const { return rooms_.size(); }

private:
    std::map<int32_t, std::unique_ptr<Room>> rooms_;
};

} // namespace kovira::server
