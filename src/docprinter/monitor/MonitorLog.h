#pragma once

// The monitor's diagnostic log. It is written only when its file already
// exists: an administrator turns logging on by creating the file, and the
// monitor never creates one. Lines read "YYYY-MM-DD hh:mm:ss<TAB>message".

#include <string>

namespace kovira::docprinter {

inline constexpr char kDefaultLogPath[] = "/var/log/kovira-docloader.log";

class MonitorLog {
public:
    MonitorLog() = default;
    // Opens `path` for appending when it exists as a regular file; the file
    // stays open, so lines can still be written after privileges are dropped.
    explicit MonitorLog(const std::string& path);
    ~MonitorLog();
    MonitorLog(const MonitorLog&) = delete;
    MonitorLog& operator=(const MonitorLog&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Write(const std::string& message) const;

private:
    int fd_ = -1;
};

} // namespace kovira::docprinter
