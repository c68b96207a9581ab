/*
 * Checks that logLine puts the local time of the given instant, as year/month/day
 * hour:minute:second and a space, in front of the message, and ends it with exactly one line end.
 */
#include "cmd/log.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace zarn {
namespace {

TEST(Log, LineFormat) {
    // 2024-03-05 14:07:09 UTC.
    const std::time_t when = 1709647629;
    std::tm tm{};
    // The expected prefix goes through the same localTime call, so the test holds in any local
    // time zone.
    platform::localTime(when, tm);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%04d/%02d/%02d %02d:%02d:%02d ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    EXPECT_EQ(logLine("Attempting to clone handbook", when),
              std::string(expected) + "Attempting to clone handbook\n");
    // A line end is added only when the message lacks one.
    EXPECT_EQ(logLine("done\n", when), std::string(expected) + "done\n");
    // An empty message still yields a prefix and a line end; an inner line break is kept and a
    // final one added.
    EXPECT_EQ(logLine("", when), std::string(expected) + "\n");
    EXPECT_EQ(logLine("two\nlines", when), std::string(expected) + "two\nlines\n");
}

} // namespace
} // namespace zarn
