/*
 * Looks up the user a print job names and switches the process to that user's identity.
 * FindJobUser fills a JobUser from the password database and turns root away. BecomeJobUser,
 * called after it, drops root through DropRoot when running as root; otherwise it accepts only a
 * process that already runs as that user. Both return an empty string on success and a reason
 * otherwise.
 */
#include "docprinter/monitor/JobUser.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace kovira::docprinter {

namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string DropRoot(const JobUser& user) {
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // The first try has room for 64 groups. When the list is longer, the call sets count to the
    // number needed and the second try uses it; if that also fails, only the primary group is
    // kept.
    if (::getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0) groups.assign(1, user.gid);
    }
    groups.resize(static_cast<size_t>(count));
    // Groups and gid are set before setuid, because once the uid is no longer 0 the process can no
    // longer change them.
    if (::setgroups(groups.size(), groups.data()) != 0) return SystemError("setgroups");
    if (::setgid(user.gid) != 0) return SystemError("setgid");
    if (::setuid(user.uid) != 0) return SystemError("setuid");
    // With all three ids changed, root must be out of reach.
    if (::setuid(0) == 0 || ::geteuid() == 0 || ::getegid() != user.gid) return "root privileges could not be dropped";
    return {};
}

} // namespace

std::string FindJobUser(const std::string& name, JobUser& user) {
    if (name.empty()) return "the job names no user";
    // A lookup error and a user who does not exist give the same message.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return "unknown user \"" + name + "\"";
    if (found->pw_uid == 0) return "jobs of root are not printed";
    user.name = found->pw_name;
    // A missing home directory becomes an empty string.
    user.home = found->pw_dir ? found->pw_dir : "";
    user.uid = found->pw_uid;
    user.gid = found->pw_gid;
    return {};
}

std::string BecomeJobUser(const JobUser& user) {
    if (::geteuid() == 0) return DropRoot(user);
    // When not root, both the real and the effective uid must already be the job user's.
    if (::getuid() == user.uid && ::geteuid() == user.uid) return {};
    return "the backend runs as another user; install it owned by root with mode 0700";
}

} // namespace kovira::docprinter
