#include <windows.h>

#include "platform/local_time.h"

namespace platform {

LocalTime NowLocalTime() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    // UTC = local time + Bias (+ the daylight or standard bias in force).
    TIME_ZONE_INFORMATION zone{};
    const DWORD which = GetTimeZoneInformation(&zone);
    long bias = zone.Bias;
    if (which == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    if (which == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    if (which == TIME_ZONE_ID_INVALID) bias = 0;
    return {t.wYear,   t.wMonth,  t.wDay,          t.wHour,
            t.wMinute, t.wSecond, t.wMilliseconds, static_cast<int>(-bias)};
}

}  // namespace platform
