/*
 * Maps each UID to a shared Member. Add overwrites any entry under that UID, and Remove compares
 * stored pointers so a replaced member cannot erase its successor.
 */
#include "MemberList.h"

namespace kovira::server {

void MemberList::Add(std::shared_ptr<Member> member) {
    // Read before the move, which leaves member empty.
    const uint32_t uid = member->uid;
    members_[uid] = std::move(member);
}

void MemberList::Remove(const Member& member) {
    const auto found = members_.find(member.uid);
    if (found != members_.end() && found->second.get() == &member) members_.erase(found);
}

Member* MemberList::Find(uint32_t uid) const {
    const auto found = members_.find(uid);
    return found == members_.end() ? nullptr : found->second.get();
}

std::shared_ptr<Member> MemberList::Shared(uint32_t uid) const {
    const auto it = members_.find(uid);
    return it == members_.end() ? nullptr : it->second;
}

} // namespace kovira::server
