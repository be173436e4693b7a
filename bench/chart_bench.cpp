// zn84ctl chart against its targets, run by hand (never a timed test): a
// week of data logs (1,209,600 rows in 34 renewed files) to one page in
// under 3 s and under 20 MB, its lines keeping every spike.
//  - the whole `zn84ctl chart DIR -o page.html` process, start to exit,
//    best and median of five, with its peak memory and the page's size;
//  - then, in this process, every line of every chart against the rows:
//    in each pixel column the lowest and the highest value are drawn.
// Usage: chart_bench
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/week_logs.h"
#include "bench/zn84ctl_child.h"
#include "pages/log_charts.h"
#include "plot/core/chart_scale.h"
#include "plot/core/log_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

using Run = zn84::bench::ChildRun;

Run Chart(const std::string& dir, const std::string& page) {
    return zn84::bench::RunZn84ctl({"chart", dir, "-o", page, "--force"});
}

// For every line: the pixel columns whose lowest or highest row value the
// drawn points miss. Both are compared in the unit drawn.
std::size_t MissedSpikes(const zn84::plot::LogSeries& series,
                         const std::vector<zn84::pages::GroupChart>& charts) {
    const double origin = series.timeMs.front();
    std::size_t missed = 0, checked = 0;
    for (const auto& chart : charts) {
        const int columns = zn84::pages::PlotColumns(chart.svg);
        const double x0 = chart.svg.x0, span = chart.svg.x1 - chart.svg.x0;
        const auto bucket = [&](double x) {
            return std::clamp(static_cast<int>((x - x0) / span * columns), 0, columns - 1);
        };
        for (std::size_t k = 0; k < chart.titles.size(); ++k) {
            std::size_t column = 0;
            for (; column < series.columns.size(); ++column)
                if (zn84::plot::DrawnTitle(series.columns[column]) == chart.titles[k]) break;
            if (column == series.columns.size()) continue;
            const auto& values = series.columns[column].values;
            const double scale = zn84::plot::DrawnScale(series.columns[column]);
            std::vector<double> low(columns, INFINITY), high(columns, -INFINITY);
            for (std::size_t r = 0; r < series.rows; ++r) {
                const double v = values[r] * scale;
                if (std::isnan(v)) continue;
                const int b = bucket((series.timeMs[r] - origin) / 1000);
                low[b] = std::min(low[b], v);
                high[b] = std::max(high[b], v);
            }
            // What the drawn line covers in each pixel column: its points
            // there and the segments that cross it (a level stretch keeps
            // only its ends).
            std::vector<double> lineLow(columns, INFINITY), lineHigh(columns, -INFINITY);
            const auto cover = [&](int b, double y) {
                lineLow[b] = std::min(lineLow[b], y);
                lineHigh[b] = std::max(lineHigh[b], y);
            };
            const auto& points = chart.svg.lines[k].points;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const auto& p = points[i];
                if (zn84::plot::IsBreak(p)) continue;
                cover(bucket(p.x), p.y);
                if (i + 1 == points.size() || zn84::plot::IsBreak(points[i + 1])) continue;
                const auto& q = points[i + 1];
                for (int n = bucket(p.x) + 1; n <= bucket(q.x); ++n) {
                    const double edge = x0 + span * n / columns;
                    const double t = q.x > p.x ? (edge - p.x) / (q.x - p.x) : 1;
                    const double y = p.y + (q.y - p.y) * std::clamp(t, 0.0, 1.0);
                    cover(n, y);
                    cover(n - 1, y);
                }
            }
            for (int b = 0; b < columns; ++b) {
                if (!(low[b] <= high[b])) continue;
                ++checked;
                // A slice's edge may put a value one column over.
                double drawnLow = INFINITY, drawnHigh = -INFINITY;
                for (int n = std::max(0, b - 1); n <= std::min(columns - 1, b + 1); ++n) {
                    drawnLow = std::min(drawnLow, lineLow[n]);
                    drawnHigh = std::max(drawnHigh, lineHigh[n]);
                }
                const double eps = 1e-9 * std::max(1.0, std::abs(high[b]) + std::abs(low[b]));
                if (drawnLow > low[b] + eps || drawnHigh < high[b] - eps) {
                    if (missed < 5)
                        std::printf("  %s, column %d: %g to %g, drawn %g to %g\n",
                                    chart.titles[k].c_str(), b, low[b], high[b], drawnLow,
                                    drawnHigh);
                    ++missed;
                }
            }
        }
    }
    std::printf("%-34s %zu of %zu pixel columns miss their lowest or highest value\n",
                "spikes kept:", missed, checked);
    return missed;
}

// The page's worst case: a week in which every one of the 25 values
// changes at every row (noise), so every pixel column of every line needs
// its four points. Built in memory: the page writing alone is timed.
void NoisyWeek() {
    zn84::plot::LogSeries series;
    series.rows = zn84::test::kWeekRows;
    series.timeMs.resize(series.rows);
    for (std::size_t r = 0; r < series.rows; ++r) series.timeMs[r] = 1.8e12 + 500.0 * r;
    std::uint32_t seed = 12345;
    for (std::size_t f = 0; f < zn84::kMonitorFieldCount; ++f) {
        zn84::plot::LogColumn column;
        column.field = static_cast<int>(f);
        column.name = std::string(zn84::kMonitorFields[f].name);
        column.unit = std::string(zn84::kMonitorFields[f].unit);
        column.values.reserve(series.rows);
        for (std::size_t r = 0; r < series.rows; ++r) {
            seed = seed * 1664525u + 1013904223u;
            column.values.push_back(static_cast<double>(1000 + (seed >> 22)));
        }
        series.columns.push_back(std::move(column));
    }
    series.files.push_back("noise.CSV");
    zn84::pages::LogChartOptions options;
    options.hidden.clear();
    const auto start = Clock::now();
    const std::string page = zn84::pages::LogChartPage(series, options);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%-34s %.0f ms to write, %.2f MB (target 20)\n",
                "worst case, all 25 values noise:", ms, static_cast<double>(page.size()) / 1e6);
}

}  // namespace

int main() {
    zn84::test::TempFolder week;
    zn84::test::WriteWeek(week.Path());
    const std::string page = week.Path() + "/week.html";
    std::vector<Run> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(Chart(week.Path(), page));
    for (const Run& r : runs)
        if (r.status != 0) {
            std::printf("zn84ctl chart failed: status %d\n", r.status);
            return 1;
        }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    const double pageMb = static_cast<double>(std::filesystem::file_size(page)) / 1e6;
    std::printf("%-34s best %.0f ms, median %.0f ms (target 3000), peak %.0f MB of memory\n",
                "a week, 1,209,600 rows, to a page:", runs.front().ms, runs[2].ms, runs[2].peakMb);
    std::printf("%-34s %.2f MB (target 20)\n", "the page:", pageMb);

    NoisyWeek();
    const zn84::plot::LoadResult loaded = zn84::plot::LoadLogs({week.Path()});
    const auto charts = zn84::pages::LogGroupCharts(loaded.series, {});
    return MissedSpikes(loaded.series, charts) == 0 && runs[2].ms < 3000 && pageMb < 20 ? 0 : 1;
}
