/*
 * Runs a program as a child process with its stdin, stdout and stderr connected to pipes, so tests
 * can drive it line by line. The constructor forks and execs, and the parent keeps the write end
 * of stdin and the read ends of both outputs. ReadStdoutLine and ReadStderrLine share ReadLine,
 * which keeps bytes past the last newline in a per-stream pending buffer for the next call. The
 * destructor closes stdin, sends SIGTERM, polls for about a second, then falls back to SIGKILL and
 * reaps the child; Wait reaps it early and records that.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace kovira::test {

namespace {

void ClosePipe(int& fd) {
    // Setting -1 turns a second close into a no-op, which the destructor relies on after
    // CloseStdin.
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the pipe ends out of the exec'd program; the copies that dup2 makes in the
    // child do not carry the flag, so the standard streams survive.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char*> argv;
    // The pointers refer to the strings in arguments, which stay alive through execv. execv takes
    // argv[0] as the program path and does no PATH search.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // This branch runs in the child; exit code 127 reports that execv returned.
    if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The parent closed the child's ends first, so reading stdout sees end of file once the child
    // exits.
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
}

ChildProcess::~ChildProcess() {
    ClosePipe(stdin_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // 50 tries of 20 ms give the child about one second to exit after SIGTERM.
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ClosePipe(stdout_);
    ClosePipe(stderr_);
}

void ChildProcess::WriteToStdin(const std::string& text) {
    // A short write counts as a failure; there is no retry.
    if (::write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("write to the child failed");
}

void ChildProcess::CloseStdin() { ClosePipe(stdin_); }

std::optional<std::string> ChildProcess::ReadStdoutLine(std::chrono::milliseconds timeout) {
    return ReadLine(stdout_, stdoutPending_, timeout);
}

std::optional<std::string> ChildProcess::ReadStderrLine(std::chrono::milliseconds timeout) {
    return ReadLine(stderr_, stderrPending_, timeout);
}

// Returns a buffered line without its '\n' if there is one; otherwise polls for the time left and
// appends what arrives. A time-out, end of file or read error gives nullopt, and a final line with
// no newline stays in pending.
std::optional<std::string> ChildProcess::ReadLine(int fd, std::string& pending, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const size_t end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        // Recomputed on each pass, so the whole call never waits longer than timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) return std::nullopt;
        pending.append(buffer, static_cast<size_t>(got));
    }
}

int ChildProcess::Wait() {
    int status = 0;
    // Returns the exit code, or -1 if the child died by a signal or waitpid failed. Clearing pid_
    // stops the destructor from signalling a child that was already reaped.
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kovira::test
