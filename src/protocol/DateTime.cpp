/*
 * Converts between TDateTime values and calendar parts through std::chrono's civil-date types,
 * counting days from the Unix epoch and shifting by kUnixEpoch. It also reads the local clock and
 * time-zone offset for command timestamps and clamps a peer's time bias.
 */
#include "DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace kovira {

namespace {

constexpr double kUnixEpoch = 25569.0; // 1 January 1970 as a TDateTime
constexpr double kMillisecondsPerDay = 86400000.0;

using namespace std::chrono;

} // namespace

TDateTime EncodeDateTime(const DateTimeParts& parts) {
    const year_month_day date{year{parts.year}, month{static_cast<unsigned>(parts.month)},
                              day{static_cast<unsigned>(parts.day)}};
    // sys_days counts days from 1970, so adding 25569 rebases the count to 30 December 1899: that
    // date gives 0, and 29 December 1899 gives -1.
    const double days = static_cast<double>(sys_days{date}.time_since_epoch().count()) + kUnixEpoch;
    const double fraction =
        ((parts.hour * 60.0 + parts.minute) * 60.0 + parts.second) / 86400.0 + parts.millisecond / kMillisecondsPerDay;
    // Negative values keep a positive time of day.
    return days >= 0 ? days + fraction : days - fraction;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    DateTimeParts parts;
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return parts; // beyond year 9999
    const double whole = std::trunc(value);
    // The absolute value recovers the forward-counting time of day that EncodeDateTime subtracts
    // for negative days.
    auto milliseconds = static_cast<int64_t>(std::llround(std::fabs(value - whole) * kMillisecondsPerDay));
    auto days = static_cast<int64_t>(whole);
    // For example, 0.9999999999 rounds to 86400000 ms and becomes the next day at 00:00.
    if (milliseconds >= 86400000) { // rounding reached the next day
        milliseconds -= 86400000;
        days += value >= 0 ? 1 : -1;
    }
    const year_month_day date{sys_days{sys_days::duration{days - static_cast<int64_t>(kUnixEpoch)}}};
    parts.year = static_cast<int>(date.year());
    parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.hour = static_cast<int>(milliseconds / 3600000);
    parts.minute = static_cast<int>(milliseconds / 60000 % 60);
    parts.second = static_cast<int>(milliseconds / 1000 % 60);
    parts.millisecond = static_cast<int>(milliseconds % 1000);
    return parts;
}

TDateTime NowLocal() {
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    // If localtime_r fails, the Unix seconds are converted directly, with no time-zone shift and
    // no milliseconds.
    if (!localtime_r(&seconds, &local)) return FromUnixSeconds(static_cast<double>(seconds));
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, static_cast<int>(millis)});
}

TDateTime FromUnixSeconds(double seconds) { return seconds / 86400.0 + kUnixEpoch; }

double ToUnixSeconds(TDateTime value) { return (value - kUnixEpoch) * 86400.0; }

int32_t TimeZoneBiasMinutes() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return 0;
    // tm_gmtoff is seconds east of UTC, so +7200 becomes -120 minutes.
    return static_cast<int32_t>(-local.tm_gmtoff / 60);
}

int32_t NormalizeTimeBias(int32_t biasMinutes) {
    return biasMinutes > 720 || biasMinutes < -720 ? 0 : biasMinutes;
}

} // namespace kovira
