#pragma once
// zn84ctl monitor CSV text for the page tests, written by the monitor
// CSV's own writer so that a change of format shows up here.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "monitor/monitor_csv_writer.h"
#include "monitor/monitor_record.h"

namespace zn84::test {

inline constexpr std::size_t kHeadTempField = 6, kSpeedField = 10;

// One row a second from 2026-12-12 10:00:00 for each second in `seconds`;
// `fill` sets a row's values (a record of zeros otherwise).
inline std::string MonitorCsvText(const std::vector<std::size_t>& fields,
                                  const std::vector<long>& seconds,
                                  const std::function<void(long, MonitorRecord&)>& fill) {
    std::string text = MonitorCsvHeader(fields);
    for (const long s : seconds) {
        MonitorRecord r;
        r.complete = true;
        fill(s, r);
        char time[64];
        std::snprintf(time, sizeof time, "2026-12-%02ldT%02ld:%02ld:%02ld.000+01:00",
                      12 + (s + 36000) / 86400, (s + 36000) / 3600 % 24, s / 60 % 60, s % 60);
        text += MonitorCsvRow(time, r, fields);
    }
    return text;
}

inline std::vector<long> Seconds(long from, long to) {
    std::vector<long> s;
    for (long t = from; t < to; ++t) s.push_back(t);
    return s;
}

}  // namespace zn84::test
