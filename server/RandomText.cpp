/*
 * Produces random letter-and-digit text from getrandom. FillRandom keeps reading until its buffer
 * is full. RandomAlphanumeric turns each usable byte into one character.
 */
#include "RandomText.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace kovira::server {

namespace {

void FillRandom(unsigned char* target, size_t count) {
    while (count > 0) {
        // getrandom may return fewer bytes than asked for, so the loop moves past what arrived and
        // asks again for the rest. EINTR is retried; any other error throws.
        const ssize_t got = ::getrandom(target, count, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        target += got;
        count -= static_cast<size_t>(got);
    }
}

} // namespace

std::string RandomAlphanumeric(size_t length) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 62 * 4 = 248: bytes from 248 up are thrown away so every character is equally likely.
    constexpr unsigned limit = 248;
    std::string text;
    text.reserve(length);
    unsigned char pool[64];
    // A length of 0 returns an empty string without reading any random bytes.
    while (text.size() < length) {
        FillRandom(pool, sizeof pool);
        for (unsigned char byte : pool) {
            // For example, byte 250 is skipped, while byte 200 gives 200 % 62 = 14, which is 'O'.
            if (byte >= limit) continue;
            text.push_back(alphabet[byte % alphabet.size()]);
            // Stops partway through the pool once the text is long enough; the unused random bytes
            // are discarded.
            if (text.size() == length) break;
        }
    }
    return text;
}

} // namespace kovira::server
