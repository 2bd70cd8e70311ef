/*
 * Starts a program looked up through PATH with posix_spawnp, gathers everything it writes to
 * standard output and error through one pipe, and then waits for it. All of the output is read
 * before waitpid, so a child that fills the pipe cannot stall while the parent waits. exitCode
 * stays -1 for empty arguments, a failed pipe or spawn, or a child that did not exit normally.
 */
#include "docprinter/install/RunProgram.h"

#include <cerrno>

#include <fcntl.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kovira::docprinter {

ProgramResult RunProgram(const std::vector<std::string>& arguments) {
    ProgramResult result;
    if (arguments.empty()) return result;
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 actions give it fresh copies on
    // descriptors 1 and 2, and those copies do not carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char buffer[4096];
    // Reading ends at end of file, which comes only once every holder of the write end has closed
    // it; that is why the parent closed its own copy first.
    for (ssize_t got; spawned == 0 && (got = ::read(pipeFds[0], buffer, sizeof(buffer))) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.output.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeFds[0]);
    // A failed spawn replaces any output with a short message naming the program.
    if (spawned != 0) {
        result.output = arguments[0] + ": cannot be started";
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace kovira::docprinter
