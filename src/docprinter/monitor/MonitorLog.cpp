/*
 * Appends time-stamped diagnostic lines to a log file that the constructor opens once and the
 * destructor closes. The descriptor is kept only when the file already exists and is a regular
 * file. Otherwise fd_ stays -1 and Write does nothing.
 */
#include "docprinter/monitor/MonitorLog.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovira::docprinter {

MonitorLog::MonitorLog(const std::string& path) {
    // No O_CREAT: a missing file means logging is off.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat info {};
    // O_NOFOLLOW above makes the open fail on a symbolic link, and this check turns away FIFOs and
    // devices.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

MonitorLog::~MonitorLog() {
    if (fd_ >= 0) ::close(fd_);
}

void MonitorLog::Write(const std::string& message) const {
    if (fd_ < 0) return;
    const int savedErrno = errno; // callers may still want to report their own error
    // localtime_r fills the caller's own struct instead of a shared static one.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[80];
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d\t", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Each line goes out in one write on an O_APPEND descriptor, so it lands at the current end of
    // the file; the write's result is ignored.
    const std::string line = stamp + message + "\n";
    (void)!::write(fd_, line.data(), line.size());
    errno = savedErrno;
}

} // namespace kovira::docprinter
