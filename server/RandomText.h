#pragma once

#include <cstddef>
#include <string>

namespace kovira::server {

// Letters and digits from the kernel's random source: safe in join links
// (no commas, blanks or quotes) and in short-string fields.
std::string RandomAlphanumeric(size_t length);

} // namespace kovira::server
