#pragma once

// Salted, deliberately slow password hashes in the crypt(3) format of the
// system's libcrypt. New hashes are yescrypt ("$y$..."); SHA-512 ("$6$"),
// SHA-256 ("$5$"), bcrypt ("$2b$"/"$2y$"), scrypt ("$7$") and gost-yescrypt
// ("$gy$") hashes are accepted too, older weak formats are not.

#include <string>
#include <string_view>

namespace kovira::server {

// Throws std::runtime_error when the library cannot make a salt or a hash.
std::string HashPassword(std::string_view password);

// Whether a stored hash is in one of the accepted formats.
bool IsAcceptedPasswordHash(std::string_view hash);

// Hashes the password with the stored hash's own salt and settings and
// compares the results in constant time. False for unaccepted formats.
bool VerifyPassword(std::string_view password, std::string_view storedHash);

} // namespace kovira::server
