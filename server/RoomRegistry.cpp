/*
 * Builds every configured room once at startup and looks rooms up by ID, handing out pointers that
 * stay valid while the registry lives.
 */
#include "RoomRegistry.h"

namespace kovira::server {

RoomRegistry::RoomRegistry(const std::vector<RoomConfig>& rooms) {
    // emplace does not insert over an existing key, so the first config with a given ID wins.
    for (const RoomConfig& config : rooms) rooms_.emplace(config.id, std::make_unique<Room>(config));
}

Room* RoomRegistry::Find(int32_t id) {
    const auto found = rooms_.find(id);
    return found == rooms_.end() ? nullptr : found->second.get();
}

} // namespace kovira::server
