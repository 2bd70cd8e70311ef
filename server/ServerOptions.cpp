/*
 * Parses command-line arguments into ServerOptions. Each argument is looked up first among
 * switches, which only set a flag, then among flags that consume the next argument; anything else
 * is refused. After the loop, Check demands exactly one mode unless help was asked for. Every
 * failure is a UsageError with a message for the user.
 */
#include "ServerOptions.h"

#include <charconv>
#include <functional>
#include <map>

namespace kovira::server {

namespace {

template <typename Number>
Number ParseNumber(const std::string& flag, const std::string& text, Number maximum) {
    Number value{};
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number no larger than maximum; unsigned parsing accepts no sign or
    // spaces, so "-1", " 80" and "70000" for a port all fail.
    if (error != std::errc() || stop != text.data() + text.size() || value > maximum)
        throw UsageError(flag + " needs a number up to " + std::to_string(maximum) + ", not '" + text + "'");
    return value;
}

std::chrono::milliseconds ParseSeconds(const std::string& flag, const std::string& text) {
    // At most 86400 seconds; the result is in milliseconds, e.g. "30" becomes 30000 ms.
    return std::chrono::seconds(ParseNumber<unsigned>(flag, text, 86400));
}

void Check(const ServerOptions& options) {
    // A non-empty configPath counts as choosing --config.
    const int modes = (options.demo ? 1 : 0) + (options.configPath.empty() ? 0 : 1) + (options.hashPassword ? 1 : 0);
    // Help skips both checks, so "--help --demo --config x" still succeeds.
    if (options.help) return;
    if (modes > 1) throw UsageError("--demo, --config and --hash-password exclude each other");
    if (modes == 0) throw UsageError("nothing to serve: give --config FILE or --demo");
}

} // namespace

ServerOptions ParseServerOptions(const std::vector<std::string>& arguments) {
    ServerOptions options;
    using ValueReader = std::function<void(const std::string& flag, const std::string& value)>;
    // Readers get the flag name for their messages; a repeated --port appends another port, while
    // other repeated flags keep the last value.
    const std::map<std::string, ValueReader> withValue = {
        {"--listen", [&](auto&, auto& v) { options.listenAddress = v; }},
        {"--port", [&](auto& f, auto& v) { options.ports.push_back(ParseNumber<uint16_t>(f, v, 65535)); }},
        {"--config", [&](auto&, auto& v) { options.configPath = v; }},
        {"--opening-timeout", [&](auto& f, auto& v) { options.openingTimeout = ParseSeconds(f, v); }},
        {"--idle-timeout", [&](auto& f, auto& v) { options.idleTimeout = ParseSeconds(f, v); }},
        {"--write-queue-cap", [&](auto& f, auto& v) { options.writeQueueCap = ParseNumber<size_t>(f, v, SIZE_MAX); }},
        {"--max-connections", [&](auto& f, auto& v) { options.maxConnections = ParseNumber<size_t>(f, v, 100000); }},
    };
    const std::map<std::string, bool*> switches = {
        {"--demo", &options.demo}, {"--hash-password", &options.hashPassword},
        {"--quiet", &options.quiet}, {"--help", &options.help}, {"-h", &options.help},
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (const auto found = switches.find(flag); found != switches.end()) {
            *found->second = true;
        } else if (const auto reader = withValue.find(flag); reader != withValue.end()) {
            // i then advances past the value, so a value that looks like a flag, e.g. "--config
            // --demo", is taken as the path.
            if (i + 1 >= arguments.size()) throw UsageError(flag + " needs a value");
            reader->second(flag, arguments[++i]);
        } else {
            throw UsageError("unknown argument '" + flag + "'");
        }
    }
    // Checked only after every argument, so flag order never matters.
    Check(options);
    return options;
}

std::string UsageText() {
    return "Usage:\n"
           "  kovira-server --config FILE [--listen ADDR] [--port P]...\n"
           "  kovira-server --demo [--listen ADDR] [--port P]...\n"
           "  kovira-server --hash-password      (reads the password from standard input)\n"
           "\n"
           "Options:\n"
           "  --listen ADDR            address to listen on (default 127.0.0.1)\n"
           "  --port P                 port to listen on, repeatable (default 9910; 0 picks a free one)\n"
           "  --config FILE            rooms and users (INI, see server/README.md)\n"
           "  --demo                   one room, one moderator, two participants with fresh\n"
           "                           passwords; prints their join links\n"
           "  --hash-password          print the hash of a password for the config file\n"
           "  --opening-timeout SECS   time for version exchange and login (default 30)\n"
           "  --idle-timeout SECS      drop a logged-in client silent this long (default 180; 0 off)\n"
           "  --write-queue-cap BYTES  unsent bytes after which a slow client is dropped\n"
           "  --max-connections N      connections served at once (default 1000)\n"
           "  --quiet                  no log lines\n";
}

} // namespace kovira::server
