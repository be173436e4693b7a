#pragma once
// Log files for the plot tests, written by the data log's own formatting
// code so that a change to the format shows up as a failing read.
#include <bitset>
#include <string>

#include "monitor/data_log.h"
#include "monitor/monitor_record.h"
#include "tests/support/temp_folder.h"

namespace zn84::test {

// The record of the worked sample, with values that change from row to row.
inline MonitorRecord SampleRecord(std::uint32_t row) {
    MonitorRecord r;
    r.complete = true;
    const std::uint32_t base[kMonitorFieldCount] = {
        1013, 250, 123, 3300,   5010, 12050, 85, 45, 47,  1520, 6500,   1234,  3725,
        52,   105, 4,   0xFFFB, 130,  125,   80, 75, 350, 120,  400000, 987654};
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) r.values[i] = base[i];
    r.values[6] += row;                      // head temperature climbs
    r.values[10] += row * 10;                // speed
    r.values[12] = 3600 + 2 * 60 + 5 + row;  // operating time
    return r;
}

// One data-log row as WriteDataLogRow puts it in the file.
inline std::string DataLogRow(std::uint32_t count, std::bitset<kSensorCount> sensors) {
    // 12 December 2026 10:15:00.000 onwards, twice a second, on into the
    // next days (a week stays in December).
    const std::uint32_t ms = 36'900'000u + count * 500u;
    const platform::LocalTime t{2026,
                                12,
                                12 + static_cast<int>(ms / 86'400'000),
                                static_cast<int>(ms / 3'600'000 % 24),
                                static_cast<int>(ms / 60'000 % 60),
                                static_cast<int>(ms / 1000 % 60),
                                static_cast<int>(ms % 1000)};
    return LogRowPrefix(t, static_cast<std::int32_t>(count % kLogRowsPerFile), count,
                        1'000'000u + count * 500u) +
           RenderMonitorRecord(SampleRecord(count), sensors, 0).sampleValues + "\r\n";
}

// Header and `rows` rows from running count `first` on; `closed` adds the
// NUL that CloseDataLog ends a file with.
inline std::string DataLogFile(std::uint32_t first, std::uint32_t rows,
                               std::bitset<kSensorCount> sensors, bool closed) {
    std::string bytes(kLogHeader);
    for (std::uint32_t i = 0; i < rows; ++i) bytes += DataLogRow(first + i, sensors);
    if (closed) bytes += '\0';
    return bytes;
}

}  // namespace zn84::test
