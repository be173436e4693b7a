#pragma once
// The local wall-clock time, to the millisecond, with its offset from UTC:
// for naming and stamping the data log and the backups.

namespace platform {

struct LocalTime {
    int year;
    int month;  // 1 to 12
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
    int utcOffsetMinutes = 0;  // local time minus UTC (+60 for UTC+01:00)
};

LocalTime NowLocalTime();

}  // namespace platform
