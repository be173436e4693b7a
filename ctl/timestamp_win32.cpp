/*
 * Formats GetLocalTime's fields in one snprintf as the date, the time to the millisecond and the
 * UTC offset as ±hh:mm, taking the offset from the time zone bias in force.
 */
#include <windows.h>

#include <cstdio>

#include "ctl/session.h"

namespace zn84::cli {

std::string Timestamp() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // UTC = local time + Bias (+ the daylight or standard bias in force).
    TIME_ZONE_INFORMATION zone{};
    const DWORD which = GetTimeZoneInformation(&zone);
    // Bias counts minutes west of UTC, so the offset is its negation: a Bias of -60 with a
    // StandardBias of 0 gives +60 and prints as +01:00, and an invalid zone prints as +00:00.
    long bias = zone.Bias;
    if (which == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    if (which == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    if (which == TIME_ZONE_ID_INVALID) bias = 0;
    const long offset = -bias;
    const long size = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u%c%02ld:%02ld", t.wYear,
                  t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds,
                  offset < 0 ? '-' : '+', size / 60, size % 60);
    return text;
}

}  // namespace zn84::cli
