#pragma once
// The local wall-clock time, to the millisecond, for naming and stamping the
// data log.

namespace platform {

struct LocalTime {
    int year;
    int month;  // 1 to 12
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};

LocalTime NowLocalTime();

}  // namespace platform
