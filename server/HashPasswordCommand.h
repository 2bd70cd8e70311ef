#pragma once

namespace kovira::server {

// kovira-server --hash-password: reads one line from standard input (without
// echo when it is a terminal), prints its hash for the config file. The
// password never appears on a command line. Returns the exit status.
int RunHashPasswordCommand();

} // namespace kovira::server
