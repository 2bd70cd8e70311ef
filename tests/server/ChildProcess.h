#pragma once

// A program started by a test, with its standard streams on pipes. The
// destructor ends it (SIGTERM, then SIGKILL) and waits for it, so nothing
// is left running.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kovira::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void WriteToStdin(const std::string& text);
    void CloseStdin();
    // The next line (without its newline) of standard output or standard
    // error, or nothing when the stream ends or the time-out passes.
    std::optional<std::string> ReadStdoutLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::optional<std::string> ReadStderrLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the program to end by itself; its exit status, or -1.
    int Wait();

private:
    std::optional<std::string> ReadLine(int fd, std::string& pending, std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1;
    std::string stdoutPending_, stderrPending_;
};

} // namespace kovira::test
