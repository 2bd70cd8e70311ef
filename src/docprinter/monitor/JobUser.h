#pragma once

// The backend starts as root (CUPS runs root-owned 0700 backends so) only to
// learn whose job it prints. It then becomes that user for good before it
// reads a setting or writes a byte, so a job can only ever read and write
// what its own user may.

#include <string>

#include <sys/types.h>

namespace kovira::docprinter {

struct JobUser {
    std::string name;
    std::string home;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Empty on success. Refuses unknown users and root.
std::string FindJobUser(const std::string& name, JobUser& user);

// Empty on success. As root: supplementary groups, group and user all become
// the job user's, with no way back. Not as root: the process must already
// run as that user.
std::string BecomeJobUser(const JobUser& user);

} // namespace kovira::docprinter
