/*
 * Writes timestamped lines to stderr, behind one process-wide switch any thread may read or flip.
 */
#include "ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace kovira::server {

namespace {

std::atomic<bool> g_enabled{true};

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second, since to_time_t drops the fraction; a count ending
    // in 123456 gives 456.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // localtime_r fills this caller-owned struct, so threads logging at once share no static
    // buffer.
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    return text;
}

} // namespace

void LogLine(std::string_view message) {
    if (!g_enabled.load(std::memory_order_relaxed)) return;
    // One fwrite per line, so lines from the hashing threads never interleave.
    const std::string line = Timestamp() + " " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void SetLoggingEnabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

} // namespace kovira::server
