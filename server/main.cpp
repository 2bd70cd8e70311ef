// kovira-server: see server/README.md.
#include "server/DemoSetup.h"
#include "server/HashPasswordCommand.h"
#include "server/Server.h"
#include "server/ServerConfig.h"
#include "server/ServerOptions.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

using namespace kovira::server;

namespace {

// Prints one line per demo user, "role: link", to standard output. Each link is built from a host
// derived from the listen address, the given port, the user's name and password, and the demo
// room.
void PrintJoinLinks(const std::vector<DemoUser>& users, const ServerOptions& options, uint16_t port) {
    const std::string host = LinkHost(options.listenAddress);
    for (const DemoUser& user : users)
        std::cout << user.role << ": " << FormatJoinLink(host, port, user.userName, user.password, kDemoRoomID) << '\n';
    // Scripts read the links from a pipe while the server keeps running.
    std::cout << std::flush;
}

// Demo mode builds its configuration and users in memory. Otherwise the configuration is loaded
// from options.configPath, and an exception from loading ends in main's catch with exit code 1.
int Serve(const ServerOptions& options) {
    std::vector<DemoUser> demoUsers;
    ServerConfig config;
    if (options.demo) {
        DemoSetup demo = MakeDemoSetup();
        config = std::move(demo.config);
        demoUsers = std::move(demo.users);
    } else {
        config = LoadServerConfig(options.configPath);
    }
    Server server(std::move(config), options);
    server.Start();
    // The port is the first one the server actually bound, so the links can only be printed after
    // Start.
    if (options.demo) PrintJoinLinks(demoUsers, options, server.BoundPorts().front());
    // The signal handling is set up before Run, which blocks until the server stops; a normal stop
    // always returns 0.
    server.StopOnSignals();
    server.Run();
    return 0;
}

} // namespace

// Exit codes are 2 for a usage error (printed with the usage text), 0 for help, the hash-password
// command's own code, 1 for any exception while serving, else Serve's result.
int main(int argc, char** argv) {
    ServerOptions options;
    try {
        options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "kovira-server: " << error.what() << "\n\n" << UsageText();
        return 2;
    }
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    // The hash-password command runs before any configuration is loaded or server built.
    if (options.hashPassword) return RunHashPasswordCommand();
    try {
        return Serve(options);
    } catch (const std::exception& error) {
        std::cerr << "kovira-server: " << error.what() << '\n';
        return 1;
    }
}
