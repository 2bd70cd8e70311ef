#pragma once

#include "Member.h"

#include <cstdint>
#include <map>
#include <memory>

namespace kovira::server {

// Everyone logged in, by UID. One member per account: a second login
// replaces the first.
class MemberList {
public:
    void Add(std::shared_ptr<Member> member);
    // Removes exactly this member; a newer login under the same UID stays.
    void Remove(const Member& member);
    Member* Find(uint32_t uid) const;
    std::shared_ptr<Member> Shared(uint32_t uid) const;
    size_t Count() const { return members_.size(); }

private:
    std::map<uint32_t, std::shared_ptr<Member>> members_;
};

} // namespace kovira::server
