#pragma once
// Labels for the time axis that a technician reads at a glance: round times
// of day on the wall clock ("10:15", "13 Dec 00:00"), or round spans since
// the first row when the log has only the PC clock.
#include <string>
#include <vector>

namespace zn84::plot {

struct TimeTick {
    double seconds;  // since the first row
    std::string label;
};

// At most `most` ticks in [from, to] (seconds since the first row, whose
// wall clock is `originMs`), at a round step; the first label of each day
// and the first tick name the date when the view spans more than a day.
std::vector<TimeTick> TimeTicks(double from, double to, double originMs, bool wallClock, int most);

// "2026-12-12 10:15:00" of a wall clock in milliseconds since 1970.
std::string DateTimeText(double wallMs);

// "m:ss" under an hour, "h:mm:ss" from there on.
std::string SpanText(double seconds);

}  // namespace zn84::plot
