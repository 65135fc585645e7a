// Wall-clock timing and the duration and date texts; every number is written by hand so that
// the process locale can never change a log line or a file header.
#include "util/Timer.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "util/my_string.h"

namespace vandrel {

namespace {

using Clock = std::chrono::steady_clock;

// Taken during static initialisation, which is as close to the program's start as we can get.
const Clock::time_point programStart = Clock::now();

std::string decimal(std::int64_t value) {
    return my_string::fromInt(static_cast<long>(value)).str();
}

// "%0<width>d" for the non-negative values the texts here need.
std::string zeroPadded(std::int64_t value, std::size_t width) {
    std::string text = decimal(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

}  // namespace

double processSeconds() {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - programStart).count();
    return static_cast<double>(milliseconds) * 0.001;
}

myTimer::myTimer() : start_(processSeconds()) {}

double myTimer::elapsed() const {
    return processSeconds() - start_;
}

std::string durationText(double seconds) {
    // Negative or NaN durations cannot come from a timer; show them as nothing elapsed. The upper
    // bound (about 31 million years) only keeps the conversion to an integer defined.
    constexpr double largest = 1e15;
    if (!(seconds >= 0)) seconds = 0;
    if (seconds > largest) seconds = largest;
    const auto t = static_cast<std::int64_t>(seconds);

    if (seconds < 60) {
        const auto milliseconds = static_cast<std::int64_t>((seconds - static_cast<double>(t)) * 1000);
        return decimal(t) + "." + zeroPadded(milliseconds, 3) + " sec";
    }
    if (seconds < 3600) return decimal(t / 60) + " min " + decimal(t - 60 * (t / 60)) + " sec";
    if (seconds < 86400) return decimal(t / 3600) + " h " + decimal(t / 60 - 60 * (t / 3600)) + " min";
    return decimal(t / 86400) + " d " + decimal(t / 3600 - 24 * (t / 86400)) + " h";
}

std::string dateText(const std::tm& time) {
    static constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const bool weekdayValid = time.tm_wday >= 0 && time.tm_wday < 7;
    const bool monthValid = time.tm_mon >= 0 && time.tm_mon < 12;
    std::string text;
    text += weekdayValid ? weekdays[time.tm_wday] : "???";
    text += ' ';
    text += monthValid ? months[time.tm_mon] : "???";
    text += ' ';
    text += zeroPadded(time.tm_mday, 2) + " " + zeroPadded(time.tm_hour, 2) + ":" +
            zeroPadded(time.tm_min, 2) + ":" + zeroPadded(time.tm_sec, 2) + " ";
    text += decimal(static_cast<std::int64_t>(time.tm_year) + 1900);
    text += '\n';
    return text;
}

std::string dateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return dateText(std::tm{});
    return dateText(local);
}

}  // namespace vandrel
