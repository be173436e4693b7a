// chart: the monitor logs as one self-contained HTML page of charts, for a
// technician without zn84-plot (the Windows build has no Qt).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/session.h"
#include "pages/log_charts.h"
#include "platform/atomic_file.h"
#include "plot/core/log_reader.h"
#include "plot/core/run_summary.h"

namespace zn84::cli {

int ChartCommand(const std::vector<std::string>& logs, const ChartOptions& options) {
    if (!options.force && platform::FileExists(options.out)) {
        return Fail(kBadInput, options.out + " exists; give --force to overwrite it");
    }
    // One line per file (where, what is wrong), and no page: a chart that
    // left a file out in silence would mislead. A file that cannot be read
    // at all is a file error; one that is there but is no log, bad input.
    std::vector<plot::LogError> unreadable;
    for (const std::string& file : plot::ExpandPaths(logs, unreadable)) {
        if (!std::ifstream(file, std::ios::binary))
            unreadable.push_back({file, 0, std::string("cannot open: ") + std::strerror(errno)});
    }
    if (!unreadable.empty()) {
        for (const plot::LogError& e : unreadable)
            std::fprintf(stderr, "zn84ctl: %s\n", e.Text().c_str());
        return kFileError;
    }
    const plot::LoadResult result = plot::LoadLogs(logs);
    if (!result.errors.empty()) {
        for (const plot::LogError& e : result.errors)
            std::fprintf(stderr, "zn84ctl: %s\n", e.Text().c_str());
        return kBadInput;
    }
    const plot::LogSeries& series = result.series;
    if (series.rows == 0) return Fail(kBadInput, "the logs hold no rows; nothing to draw");

    pages::LogChartOptions chart;
    if (!options.title.empty()) chart.title = options.title;
    if (!options.columns.empty()) {
        chart.hidden.clear();
        std::vector<bool> wanted(series.columns.size(), false);
        for (const std::string& name : options.columns) {
            const int c = series.Find(name);
            if (c < 0) {
                std::string known;
                for (const auto& col : series.columns)
                    known += (known.empty() ? "" : ", ") + col.name;
                return Fail(kBadInput,
                            "--columns: no column \"" + name + "\"; the logs have: " + known);
            }
            wanted[static_cast<std::size_t>(c)] = true;
        }
        for (std::size_t c = 0; c < series.columns.size(); ++c) {
            if (!wanted[c]) chart.hidden.insert(series.columns[c].Title());
        }
    }
    const std::string page = pages::LogChartPage(series, chart);
    const std::string error = platform::WriteFileAtomically(
        options.out, page, options.force ? platform::Replace::kAlways : platform::Replace::kNever);
    if (!error.empty()) {
        return Fail(kFileError,
                    options.out + ": " + error +
                        (options.force ? " (the file that was there is unchanged)" : ""));
    }
    if (series.skippedRows != 0 || !series.notes.empty())
        std::fprintf(stderr, "zn84ctl: %s\n", plot::StatusText(series).c_str());
    std::printf("drew %zu rows into %s\n", series.rows, options.out.c_str());
    return kOk;
}

}  // namespace zn84::cli
