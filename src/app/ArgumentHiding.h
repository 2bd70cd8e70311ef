#pragma once

// A join link carries the user's password. The program's arguments are
// readable by every user of the machine (/proc/<pid>/cmdline), so once the
// link is parsed its bytes are overwritten in place.
void HideArgument(char* argument);
