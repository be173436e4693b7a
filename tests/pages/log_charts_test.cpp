// The chart page: what a file holds is shown as text, never as markup; the
// lines keep every spike and break where nothing was measured; the page
// fetches nothing.
#include "pages/log_charts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "pages/html_text.h"
#include "plot/core/log_reader.h"
#include "tests/pages/monitor_csv_text.h"
#include "tests/support/temp_folder.h"

namespace zn84::pages {
namespace {

using test::kHeadTempField;
using test::kSpeedField;

TEST(HtmlText, MarkupAndBrokenBytesBecomeText) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
        {"\xC2\xB0"
         "C \xE2\x82\xAC",
         "\xC2\xB0"
         "C \xE2\x82\xAC"},                                        // UTF-8 stays
        {"x\xB0y", "x\xEF\xBF\xBDy"},                              // a Latin-1 byte is not UTF-8
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short
        {"\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong "<"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {std::string("a\0b\x1b[1m\tc", 9), "ab[1m\tc"},            // controls dropped
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlText(c.in), c.out) << c.in;
}

TEST(LogChartPage, NamesFromTheFilesAreTextAndNothingIsFetched) {
    test::TempFolder dir;
    std::string csv =
        test::MonitorCsvText({kSpeedField}, test::Seconds(0, 30),
                             [](long, MonitorRecord& r) { r.values[kSpeedField] = 3000; });
    // A column the table does not know, named with markup.
    csv.replace(0, csv.find("\r\n"), "time,<img src=x onerror=alert(1)> [<u>]");
    const std::string path = dir.Write("run<script>.csv", csv);
    const plot::LoadResult loaded = plot::LoadLogs({path});
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front().Text();
    LogChartOptions options;
    options.title = "Unit </title><script>x()</script>";
    const std::string page = LogChartPage(loaded.series, options);

    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt; (&lt;u&gt;)"), std::string::npos);
    EXPECT_NE(page.find("run&lt;script&gt;.csv"), std::string::npos);
    for (const char* never : {"<script", "<img", "<u>", "href=", "@import", "url("})
        EXPECT_EQ(page.find(never), std::string::npos) << never;
}

TEST(LogGroupCharts, EverySpikeStaysAndGapsLeaveTheLineOpen) {
    // A day at a row a second with a ten-minute pause: far more rows than
    // pixels, one of them a spike.
    std::vector<long> seconds = test::Seconds(0, 40'000);
    std::vector<long> after = test::Seconds(40'600, 86'400);
    seconds.insert(seconds.end(), after.begin(), after.end());
    test::TempFolder dir;
    const std::string path = dir.Write(
        "day.csv",
        test::MonitorCsvText({kHeadTempField, kSpeedField}, seconds, [](long s, MonitorRecord& r) {
            r.values[kSpeedField] = s == 61'234 ? 7000 : 3000;
            r.values[kHeadTempField] = s < 20'000 ? 20 : 90;
        }));
    const plot::LoadResult loaded = plot::LoadLogs({path});
    ASSERT_TRUE(loaded.errors.empty());
    const auto charts = LogGroupCharts(loaded.series, {});
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_EQ(charts[0].group, "Temperatures");
    const GroupChart& speeds = charts[1];
    ASSERT_EQ(speeds.titles, std::vector<std::string>{"Rotation speed (rpm)"});

    const auto& points = speeds.svg.lines.at(0).points;
    EXPECT_LE(points.size(), 4u * static_cast<std::size_t>(PlotColumns(speeds.svg)) + 8);
    const auto spike = std::find_if(points.begin(), points.end(),
                                    [](const plot::Point& p) { return p.y == 7000; });
    ASSERT_NE(spike, points.end());
    EXPECT_NEAR(spike->x, 61'234, 1);
    EXPECT_GE(speeds.svg.y1, 7000);
    // One break, in the pause.
    std::vector<double> breaksAfter;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (plot::IsBreak(points[i])) breaksAfter.push_back(points[i - 1].x);
    ASSERT_EQ(breaksAfter.size(), 1u);
    EXPECT_NEAR(breaksAfter[0], 39'999, 1);
    // The drawn path opens again after the break: two "M"s.
    const std::string svg = SvgChartText(speeds.svg);
    const auto d = svg.find(" d=\"");
    ASSERT_NE(d, std::string::npos);
    EXPECT_EQ(std::count(svg.begin() + static_cast<long>(d), svg.end(), 'M'), 2);
}

}  // namespace
}  // namespace zn84::pages
