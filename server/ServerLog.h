#pragma once

// One line per event on stderr, each with a local timestamp. Lines name
// addresses, user names, UIDs and rooms; never a password or a hash.

#include <string_view>

namespace kovira::server {

void LogLine(std::string_view message);

// Tests and the benchmark run many connections and keep stderr quiet.
void SetLoggingEnabled(bool enabled);

} // namespace kovira::server
