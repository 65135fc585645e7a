// Tests of the timer and of the duration and date texts that end log lines and head files.
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "util/Timer.h"

namespace vandrel {
namespace {

// The cases stand on both sides of 60, 3600 and 86400 seconds: 59.9999 must stay "59.999 sec"
// while 60.0 turns to minutes. Smaller units are cut, so 10 days, 5 hours and 59 minutes give "10
// d 5 h".
TEST(DurationText, EachRangeHasItsOwnUnits) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0.000 sec"},    {0.25, "0.250 sec"},     {5.5, "5.500 sec"},
        {5.0625, "5.062 sec"},  // milliseconds are cut, not rounded
        {0.0999, "0.099 sec"}, {59.9999, "59.999 sec"}, {60.0, "1 min 0 sec"},
        {61.0, "1 min 1 sec"}, {61.9, "1 min 1 sec"},   {3599.99, "59 min 59 sec"},
        {3600.0, "1 h 0 min"}, {3661.0, "1 h 1 min"},   {86399.0, "23 h 59 min"},
        {86400.0, "1 d 0 h"},  {90000.0, "1 d 1 h"},    {10.0 * 86400 + 5 * 3600 + 59 * 60, "10 d 5 h"},
    };
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(durationText(seconds), expected) << seconds;
    }
}

// Negative and NaN durations read as zero. For infinity just the shape is checked, a number of
// days and one of hours, not the numbers themselves.
TEST(DurationText, ImpossibleDurationsStayReadable) {
    EXPECT_EQ(durationText(-3.0), "0.000 sec");
    EXPECT_EQ(durationText(std::numeric_limits<double>::quiet_NaN()), "0.000 sec");
    const std::string huge = durationText(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::regex_match(huge, std::regex("[0-9]+ d [0-9]+ h"))) << huge;
}

// The comparisons allow equality because two readings may fall within one step of the clock.
TEST(Timer, ElapsedTimeNeverGoesBackwards) {
    const double before = processSeconds();
    EXPECT_GE(before, 0.0);
    const myTimer timer;
    const double first = timer.elapsed();
    const double second = timer.elapsed();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
    EXPECT_GE(processSeconds(), before);
}

// std::tm counts years from 1900 and months from 0, so January 2004 is stored as 104 and 0. The
// weekday (0 = Sunday) is taken as given, not worked out from the date, so the caller must pass
// the matching one.
std::tm calendarTime(int year, int month, int day, int weekday, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_wday = weekday;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

// asctime itself pads the day with a blank; here 5 becomes "05". The line feed at the end is part
// of the text.
TEST(DateText, AsctimeLayoutWithZeroPaddedDay) {
    EXPECT_EQ(dateText(calendarTime(2004, 1, 5, 1, 4, 3, 7)), "Mon Jan 05 04:03:07 2004\n");
    EXPECT_EQ(dateText(calendarTime(2025, 12, 31, 3, 23, 59, 59)), "Wed Dec 31 23:59:59 2025\n");
}

// The test cannot know the present time, so it matches the layout alone; the seconds pattern
// leaves room for a leap second's 60.
TEST(DateText, NowHasTheSameLayout) {
    const std::string text = dateText();
    EXPECT_TRUE(std::regex_match(text, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                  "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n")))
        << text;
}

}  // namespace
}  // namespace vandrel
