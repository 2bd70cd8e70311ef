#include "PasswordHash.h"

#include <crypt.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace kovira::server {

namespace {

constexpr std::array<std::string_view, 7> kAcceptedPrefixes = {"$y$", "$gy$", "$7$", "$2b$", "$2y$", "$6$", "$5$"};

// crypt_r works on NUL-terminated text: a password with a NUL in it would be
// cut short silently, so it never matches anything.
bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The hash of password under setting, or empty when libcrypt refuses.
std::string Crypt(const std::string& password, const std::string& setting) {
    auto data = std::make_unique<crypt_data>(); // 32 KiB: too big for the stack of a pool thread
    const char* result = ::crypt_r(password.c_str(), setting.c_str(), data.get());
    // Failures come back as NULL or as a text starting with '*'.
    if (result == nullptr || result[0] == '*') return {};
    return result;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const size_t length = std::max(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

} // namespace

std::string HashPassword(std::string_view password) {
    if (HasNul(password)) throw std::runtime_error("a password cannot contain a NUL character");
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes passed: libcrypt takes them from the kernel.
    if (::crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting) == nullptr)
        throw std::runtime_error("libcrypt could not make a yescrypt salt");
    std::string hash = Crypt(std::string(password), setting);
    if (hash.empty()) throw std::runtime_error("libcrypt could not hash the password");
    return hash;
}

bool IsAcceptedPasswordHash(std::string_view hash) {
    for (std::string_view prefix : kAcceptedPrefixes)
        if (hash.size() > prefix.size() && hash.substr(0, prefix.size()) == prefix) return !HasNul(hash);
    return false;
}

bool VerifyPassword(std::string_view password, std::string_view storedHash) {
    if (!IsAcceptedPasswordHash(storedHash) || HasNul(password)) return false;
    const std::string computed = Crypt(std::string(password), std::string(storedHash));
    if (computed.empty()) return false;
    return ConstantTimeEquals(computed, storedHash);
}

} // namespace kovira::server
