/*
 * Turns seconds and milliseconds into text for the plot's time axis and summaries: spans as h:m:s,
 * wall-clock stamps as dates read as UTC, and tick positions with labels. TimeTicks picks the
 * smallest step from a fixed table that yields at most `most` ticks, places ticks on multiples of
 * that step in the clock being shown, and labels them with Clock, Date or SpanText.
 */
#include "plot/core/time_axis.h"

#include <cmath>
#include <cstdio>

namespace zn84::plot {

namespace {

constexpr double kDay = 86400;

struct Civil {
    long long y;
    unsigned m, d;
};

// Civil date of a day count since 1970-01-01 (Howard Hinnant's algorithm).
Civil CivilFromDays(long long z) {
    // The day count is shifted to start on a March 1st so the leap day ends the year; era counts
    // 400-year cycles, rounded down for days before that start.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Clock(double s, bool tenths, bool seconds) {
    // inDay wraps into [0, kDay) even for negative s, and the 1e-6 nudge keeps a value a hair
    // under a whole second from showing the second before; in tenths mode 3725.5 gives
    // "01:02:05.5".
    const double inDay = s - std::floor(s / kDay) * kDay;
    const auto whole = static_cast<long long>(std::floor(inDay + 1e-6));
    char text[32];
    if (tenths) {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%04.1f", whole / 3600, whole / 60 % 60,
                      inDay - static_cast<double>(whole / 60 * 60));
    } else if (seconds) {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 3600, whole / 60 % 60);
    }
    return text;
}

std::string Date(double s) {
    const Civil c = CivilFromDays(static_cast<long long>(std::floor(s / kDay)));
    return std::to_string(c.d) + " " + kMonths[c.m - 1];
}

}  // namespace

std::string SpanText(double seconds) {
    // Negative spans show as zero; under an hour the form is m:ss, so 125 gives "2:05" and 3725
    // gives "1:02:05".
    const auto s = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    }
    return text;
}

std::string DateTimeText(double wallMs) {
    const double s = wallMs / 1000.0;
    const Civil c = CivilFromDays(static_cast<long long>(std::floor(s / kDay)));
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %s", c.y, c.m, c.d,
                  Clock(s, false, true).c_str());
    return text;
}

std::vector<TimeTick> TimeTicks(double from, double to, double originMs, bool wallClock, int most) {
    std::vector<TimeTick> ticks;
    // An empty or reversed range, or `most` below 1, gives no ticks.
    if (!(to > from) || most < 1) return ticks;
    static const double kSteps[] = {0.1,      0.2,      0.5,       1,        2,     5,     10,
                                    15,       30,       60,        120,      300,   600,   900,
                                    1800,     3600,     7200,      10800,    21600, 43200, kDay,
                                    2 * kDay, 7 * kDay, 14 * kDay, 28 * kDay};
    double step = kSteps[std::size(kSteps) - 1];
    for (double s : kSteps) {
        // For a 7200 s range with `most` 10, 600 s gives 12 ticks and is passed over, 900 s gives
        // 8 and is chosen; if even 28 days gives too many, that largest step stays.
        if ((to - from) / s <= most) {
            step = s;
            break;
        }
    }
    // Ticks fall on round times of the clock the labels show.
    const double origin = wallClock ? originMs / 1000.0 : 0;
    // Clock labels carry a date only when the range covers more than half a day, and then only on
    // the first tick of each day.
    const bool dates = wallClock && to - from > kDay / 2;
    double previousDay = NAN;
    // t runs in the labels' clock, with origin added, and the 1e-9 tolerances keep ticks lying on
    // either end of the range despite rounding; positions are stored back relative to origin.
    for (double t = std::ceil((origin + from) / step - 1e-9) * step; t <= origin + to + 1e-9;
         t += step) {
        std::string label;
        if (wallClock) {
            const double day = std::floor(t / kDay + 1e-9);
            if (step >= kDay) {
                label = Date(t);
            } else {
                label = Clock(t, step < 1, step < 60);
                if (dates && day != previousDay) label = Date(t) + " " + label;
            }
            previousDay = day;
        } else {
            // On the PC clock a sub-second step appends the tenths digit to the span.
            label = step < 1 ? SpanText(t) + "." + std::to_string(std::lround(t * 10) % 10)
                             : SpanText(t);
        }
        // A tick whose label matches the one before is dropped.
        if (!ticks.empty() && ticks.back().label == label) continue;
        ticks.push_back({t - origin, label});
    }
    return ticks;
}

}  // namespace zn84::plot
