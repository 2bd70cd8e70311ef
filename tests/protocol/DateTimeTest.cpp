/*
 * Tests conversion between calendar parts and a day-count double whose zero is midnight on 30
 * December 1899. It also covers the Unix-seconds conversions, the local time-zone bias and the
 * clamping of a peer's bias.
 */
#include "protocol/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <ctime>

namespace kovira {
namespace {

TEST(DateTime, EncodeAndDecodeKnownDates) {
    struct Case {
        DateTimeParts parts;
        double value;
    };
    // Whole days count from the epoch and the fraction is the time of day: 1970-01-01 is day
    // 25569, noon adds 0.5 and 18:00 adds 0.75.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {{1970, 1, 1, 0, 0, 0, 0}, 25569.0},
        {{2014, 3, 1, 12, 0, 0, 0}, 41699.5},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25}, // before the epoch the fraction still counts forward
        {{2026, 12, 12, 18, 0, 0, 0}, 46368.75},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.parts), c.value) << c.value;
        EXPECT_EQ(DecodeDateTime(c.value), c.parts) << c.value;
    }
}

TEST(DateTime, DecodeRoundsToTheMillisecondAndSurvivesGarbage) {
    const DateTimeParts parts{2020, 2, 29, 23, 59, 59, 999};
    EXPECT_EQ(DecodeDateTime(EncodeDateTime(parts)), parts);
    // NaN and values far outside the calendar decode to default parts instead of failing.
    EXPECT_EQ(DecodeDateTime(std::nan("")), DateTimeParts{});
    EXPECT_EQ(DecodeDateTime(1e300), DateTimeParts{});
}

TEST(DateTime, UnixSecondsRoundTrip) {
    EXPECT_DOUBLE_EQ(FromUnixSeconds(0), 25569.0);
    // 25570.5 is one and a half days after the Unix epoch's day, 25569.
    EXPECT_DOUBLE_EQ(ToUnixSeconds(25570.5), 86400.0 * 1.5);
}

class TimeZone : public ::testing::Test {
protected:
    void TearDown() override {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    void Use(const char* zone) {
        // The caller's TZ is saved only on the first call, so several Use calls in one test still
        // restore the original.
        if (!saved_ && std::getenv("TZ")) saved_ = std::string(std::getenv("TZ"));
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(TimeZone, BiasIsMinutesFromLocalToUtc) {
    Use("EST5");
    // The POSIX zone EST5 is five hours behind UTC, so the bias is +300; a zone ahead of UTC gives
    // a negative bias.
    EXPECT_EQ(TimeZoneBiasMinutes(), 300);
    Use("<+0530>-5:30");
    EXPECT_EQ(TimeZoneBiasMinutes(), -330);
    Use("UTC0");
    EXPECT_EQ(TimeZoneBiasMinutes(), 0);
}

TEST(DateTime, PeerTimeBiasBeyondTwelveHoursIsZero) {
    EXPECT_EQ(NormalizeTimeBias(720), 720);
    EXPECT_EQ(NormalizeTimeBias(-720), -720);
    EXPECT_EQ(NormalizeTimeBias(721), 0);
    EXPECT_EQ(NormalizeTimeBias(-721), 0);
    // Only -720 to 720 is kept; anything beyond twelve hours either way, down to INT32_MIN,
    // becomes 0.
    EXPECT_EQ(NormalizeTimeBias(INT32_MIN), 0);
}

} // namespace
} // namespace kovira
