#pragma once

// TDateTime: days since 30 December 1899 as a double, the fraction being the
// time of day. Before the epoch the whole part counts back while the fraction
// still counts forward (-1.25 is 29 December 1899, 06:00).

#include <cstdint>

namespace kovira {

using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const DateTimeParts&) const = default;
};

TDateTime EncodeDateTime(const DateTimeParts& parts);
DateTimeParts DecodeDateTime(TDateTime value);

// Local wall-clock time now.
TDateTime NowLocal();
TDateTime FromUnixSeconds(double seconds);
double ToUnixSeconds(TDateTime value);

// Minutes to add to local time to get UTC (so UTC+2 gives -120), daylight
// saving included; 0 when the system cannot tell.
int32_t TimeZoneBiasMinutes();

// A peer's bias beyond twelve hours either way is not a time zone: it is read as 0.
int32_t NormalizeTimeBias(int32_t biasMinutes);

} // namespace kovira
