// Wall-clock timing and the date and duration texts that end log lines and head files.
#pragma once

#include <ctime>
#include <string>

namespace vandrel {

// Seconds since the program started, from a millisecond clock.
double processSeconds();

class myTimer {
public:
    myTimer();
    double elapsed() const;  // seconds since construction

private:
    double start_;
};

// "5.500 sec", "1 min 1 sec", "1 h 1 min", "1 d 1 h".
std::string durationText(double seconds);

// Local time in the layout of asctime, "Mon Jan 05 14:03:07 2004" followed by a line feed.
std::string dateText();
// The same layout for a given broken-down time.
std::string dateText(const std::tm& time);

}  // namespace vandrel
