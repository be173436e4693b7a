/*
 * Builds the text that describes a loaded run: the status line with its row count, span, skipped
 * rows, one sensor-selection note and the lifetime totals' first and last values, the run's period
 * as dates or as a PC-clock span, and a shortened list of file names. Spans and dates come from
 * SpanText and DateTimeText; values are formatted by ValueText.
 */
#include "plot/core/run_summary.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "plot/core/time_axis.h"

namespace zn84::plot {

namespace {

// "h:m:s" values are rounded to whole seconds with hours unbounded, so 400000 gives "111:06:40";
// other values get no decimals when every value of the column is whole, else one, followed by the
// unit.
std::string ValueText(const LogColumn& column, double v) {
    if (column.unit == "h:m:s") {
        const auto s = static_cast<long long>(std::llround(v));
        char text[48];
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        return text;
    }
    char text[48];
    std::snprintf(text, sizeof text, IsWholeNumber(column) ? "%.0f" : "%.1f", v);
    return std::string(text) + (column.unit.empty() ? "" : " " + column.unit);
}

}  // namespace

std::string StatusText(const LogSeries& s) {
    // The span is last row time minus first, so timeMs must be in row order; with no rows it is 0
    // and back() is never reached.
    const double span = s.rows ? (s.timeMs.back() - s.timeMs.front()) / 1000.0 : 0;
    std::string text = std::to_string(s.rows) + " rows over " + SpanText(span);
    if (s.skippedRows)
        text += ", " + std::to_string(s.skippedRows) + " rows cut short or unreadable skipped";
    for (const auto& note : s.notes) {
        // Only the first note that mentions the sensor selection is shown.
        if (note.message.find("sensor selection") != std::string::npos) {
            text += " - " + note.Text();
            break;
        }
    }
    std::string totals;
    for (const LogColumn& c : s.columns) {
        if (!IsLifetimeTotal(c)) continue;
        // First and last non-NaN values; a column with none is left out, and "to" is added only
        // when the total changed.
        double first = NAN, last = NAN;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const double v = c.values[i];
            if (std::isnan(v)) continue;
            if (std::isnan(first)) first = v;
            last = v;
        }
        if (std::isnan(first)) continue;
        totals += (totals.empty() ? "" : ", ") + c.name + " " + ValueText(c, first);
        if (last != first) totals += " to " + ValueText(c, last);
    }
    if (!totals.empty()) text += " - lifetime totals: " + totals;
    return text;
}

std::string RunPeriodText(const LogSeries& s) {
    if (s.rows == 0) return {};
    const std::string span = SpanText((s.timeMs.back() - s.timeMs.front()) / 1000.0);
    if (!s.clockIsWallTime) return span + " (PC clock, no readable date)";
    return DateTimeText(s.timeMs.front()) + " to " + DateTimeText(s.timeMs.back()) + ", " + span;
}

std::string FileNamesText(const std::vector<std::string>& files, std::size_t most) {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(std::filesystem::path(f).filename().string());
    // Shortening needs more than `most` names and at least three, so one or two names are always
    // listed in full.
    if (names.size() > most && names.size() > 2) {
        return names.front() + " ... " + names.back() + " (" + std::to_string(names.size()) +
               " files)";
    }
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

}  // namespace zn84::plot
