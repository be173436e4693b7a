#pragma once
// What the window's status line says about a run -- and what `--png`
// prints without a window, so that nothing is skipped in silence -- and the
// lines that put a run's date, span and files into a picture.
#include <string>
#include <vector>

#include "plot/core/log_reader.h"

namespace zn84::plot {

// "1209600 rows over 168:00:00, 3 rows cut short or unreadable skipped -
// log_x.CSV:1: ... not named - lifetime totals: Total operating time 111:06:40
// to 111:11:40, Total fuel consumption 987654 to 987700 ml"
std::string StatusText(const LogSeries& series);

// "2026-12-12 10:15:00 to 2026-12-19 10:14:59, 168:00:00" (or the span
// alone on the PC clock).
std::string RunPeriodText(const LogSeries& series);

// The files' names without their folders, comma-separated; more than
// `most` are shortened to the first and last and a count.
std::string FileNamesText(const std::vector<std::string>& files, std::size_t most);

}  // namespace zn84::plot
