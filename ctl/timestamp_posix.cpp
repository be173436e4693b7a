/*
 * Formats the real-time clock as the local date and time to the second with strftime, then appends
 * the milliseconds and the UTC offset as ±hh:mm.
 */
#include <time.h>

#include <cstdio>
#include <ctime>

#include "ctl/session.h"

namespace zn84::cli {

std::string Timestamp() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // tm_gmtoff counts seconds east of UTC, so 19800 s becomes 330 minutes and prints as +05:30.
    const long offset = local.tm_gmtoff / 60;
    std::snprintf(text + n, sizeof text - n, ".%03ld%c%02ld:%02ld", ts.tv_nsec / 1000000L,
                  offset < 0 ? '-' : '+', (offset < 0 ? -offset : offset) / 60,
                  (offset < 0 ? -offset : offset) % 60);
    return text;
}

}  // namespace zn84::cli
