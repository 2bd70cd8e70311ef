/*
 * Reads one line from standard input while an EchoOff guard hides it on a terminal, strips a
 * trailing carriage return and prints the hash on standard output. After hashing, the password
 * buffer is wiped on both the success and the failure path.
 */
#include "HashPasswordCommand.h"

#include "PasswordHash.h"

#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace kovira::server {

namespace {

// Turns terminal echo off while alive, when standard input is a terminal.
class EchoOff {
public:
    EchoOff() {
        // active_ stays false when input is not a terminal or its settings cannot be read, so the
        // destructor restores nothing.
        if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (!active_) return;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        // Stands in for the newline the user's Enter did not echo.
        std::cerr << '\n';
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

} // namespace

int RunHashPasswordCommand() {
    std::string password;
    {
        if (::isatty(STDIN_FILENO)) std::cerr << "Password: " << std::flush;
        EchoOff echoOff;
        std::getline(std::cin, password);
    }
    // CRLF input leaves a '\r' that would otherwise be hashed as part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        std::cerr << "kovira-server: no password on standard input\n";
        return 1;
    }
    try {
        std::cout << HashPassword(password) << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "kovira-server: " << error.what() << '\n';
        explicit_bzero(password.data(), password.size());
        return 1;
    }
    explicit_bzero(password.data(), password.size());
    return 0;
}

} // namespace kovira::server
