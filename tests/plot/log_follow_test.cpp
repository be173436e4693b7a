// Follow: rows appended to a growing log reach the series, only the new
// bytes are read, and a renewed log is followed into its next file.
#include "plot/core/log_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "plot/core/decimate.h"
#include "tests/plot/plot_files.h"

namespace zn84::plot {
namespace {

using test::DataLogFile;
using test::DataLogRow;
using test::TempFolder;

TEST(LogFollow, ReadsWhatIsAppendedAndMovesOnWhenTheLogIsRenewed) {
    TempFolder folder;
    const std::string first =
        folder.Write("log_20261212101500.CSV", DataLogFile(0, 0, 0b11, false));
    LogFollower follower(first);
    LogSeries s;
    ASSERT_TRUE(follower.Poll(s));  // only the header so far: nothing to refuse
    EXPECT_EQ(s.rows, 0u);

    folder.Write("log_20261212101500.CSV", DataLogRow(0, 0b11) + DataLogRow(1, 0b11), true);
    ASSERT_TRUE(follower.Poll(s));
    EXPECT_EQ(s.rows, 2u);
    // Half a row is not yet a cut row: the writer may be in the middle of it.
    const std::string row2 = DataLogRow(2, 0b11);
    folder.Write("log_20261212101500.CSV", row2.substr(0, 20), true);
    ASSERT_TRUE(follower.Poll(s));
    EXPECT_EQ(s.rows, 2u);
    folder.Write("log_20261212101500.CSV", row2.substr(20), true);
    ASSERT_TRUE(follower.Poll(s));
    EXPECT_EQ(s.rows, 3u);
    EXPECT_EQ(s.skippedRows, 0u);
    EXPECT_EQ(follower.offset(), std::filesystem::file_size(first));

    // A new file while this one is still open is another program's business.
    folder.Write("log_20261212101510.CSV", std::string(kLogHeader));
    ASSERT_TRUE(follower.Poll(s));
    EXPECT_EQ(follower.path(), first);

    // Renewal: the last row, the closing NUL, and the next file's first rows.
    folder.Write("log_20261212101500.CSV", DataLogRow(3, 0b11) + '\0', true);
    folder.Write("log_20261212101510.CSV", DataLogRow(4, 0b11), true);
    ASSERT_TRUE(follower.Poll(s));
    EXPECT_EQ(follower.path(), folder.Path() + "/log_20261212101510.CSV");
    EXPECT_EQ(s.rows, 5u);
    folder.Write("log_20261212101510.CSV", DataLogRow(5, 0b11), true);
    ASSERT_TRUE(follower.Poll(s));
    EXPECT_EQ(s.rows, 6u);
    for (std::size_t i = 1; i < s.rows; ++i) EXPECT_EQ(s.timeMs[i] - s.timeMs[i - 1], 500) << i;
}

TEST(LogFollow, StopsWithAMessageOnAFileThatIsNoLog) {
    TempFolder folder;
    LogFollower follower(folder.Write("other.csv", "id,name\r\n"));
    LogSeries s;
    EXPECT_FALSE(follower.Poll(s));
    EXPECT_EQ(follower.error().Text().rfind("other.csv:1: not a monitor log", 0), 0u)
        << follower.error().Text();
    LogFollower gone(folder.Path() + "/gone.CSV");
    EXPECT_FALSE(gone.Poll(s));
}

TEST(Decimate, KeepsEveryPeakAndTheEdgesWithinTheBudget) {
    std::vector<double> x, y;
    for (int i = 0; i < 360000; ++i) {
        x.push_back(i * 0.5);
        y.push_back(std::sin(i / 1000.0));
    }
    y[123457] = 50;  // one-row spikes must survive any reduction
    y[200001] = -50;
    y[300000] = NAN;  // a row without this column
    const int buckets = 800;
    const auto all = Decimate(x, y, 0, x.back(), buckets);
    EXPECT_LE(all.size(), 4u * buckets + 2);
    double high = -1e9, low = 1e9;
    for (const Point& p : all) {
        ASSERT_FALSE(std::isnan(p.y));
        high = std::max(high, p.y);
        low = std::min(low, p.y);
    }
    EXPECT_EQ(high, 50);
    EXPECT_EQ(low, -50);
    EXPECT_EQ(all.front().x, 0);
    EXPECT_EQ(all.back().x, x.back());
    for (std::size_t i = 1; i < all.size(); ++i) ASSERT_LE(all[i - 1].x, all[i].x);

    // The block summaries change the cost, never the points: whole run,
    // a slice, edges inside blocks, a column cut short after a partial block.
    std::vector<BlockSummary> blocks;
    SummariseBlocks(y, blocks);
    EXPECT_EQ(blocks.size(), y.size() / kSummaryBlock);
    for (const auto& [from, to] :
         std::vector<std::pair<double, double>>{{0, x.back()}, {1000.3, 90000.7}, {61717, 61730}}) {
        SCOPED_TRACE(from);
        const auto plain = Decimate(x, y, from, to, buckets);
        const auto quick = Decimate(x, y, from, to, buckets, 1.0, {}, &blocks);
        ASSERT_EQ(plain.size(), quick.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(plain[i].x, quick[i].x) << i;
            ASSERT_EQ(plain[i].y, quick[i].y) << i;
        }
    }

    // Zoomed in: every row in view, plus one each side so the line reaches the edges.
    const auto near = Decimate(x, y, 1000.25, 1010, buckets, 2.0);
    ASSERT_EQ(near.size(), 22u);
    EXPECT_EQ(near.front().x, 1000);
    EXPECT_EQ(near.back().x, 1010.5);
    EXPECT_EQ(near[1].y, 2 * y[2001]);
    EXPECT_TRUE(Decimate(x, y, 10, 10, buckets).empty());
}

TEST(Decimate, EverySliceKeepsItsLowestAndHighestWhateverTheSpacing) {
    // Rows unevenly spaced (bursts and pauses), so slices hold from none to
    // hundreds of rows; values as a log column keeps them and as doubles.
    std::vector<double> x, y;
    ColumnValues kept;
    double t = 0;
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 200000; ++i) {
        t += (next() % 100 < 3) ? 0.5 * (next() % 400) : 0.01 * (next() % 100);
        x.push_back(t);
        const double v = (next() % 97 == 0) ? NAN : static_cast<double>(next() % 20001) / 10 - 1000;
        y.push_back(v);
        kept.push_back(v);
    }
    std::vector<BlockSummary> blocks;
    SummariseBlocks(kept, blocks);
    for (const auto& [from, to, buckets] :
         std::vector<std::tuple<double, double, int>>{{0, x.back(), 550},
                                                      {x[1000], x[150000], 333},
                                                      {x[70000], x[74000], 500},
                                                      {x[70000], x[72000], 300}}) {
        SCOPED_TRACE(from);
        const auto points = Decimate(x, kept, from, to, buckets, 1.0, {}, &blocks);
        const auto plain = Decimate(x, y, from, to, buckets);
        ASSERT_EQ(points.size(), plain.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            ASSERT_EQ(points[i].x, plain[i].x) << i;
            ASSERT_EQ(points[i].y, plain[i].y) << i;
        }
        // Per slice, by brute force: the drawn points of the slice reach
        // exactly its lowest and highest value.
        const double width = (to - from) / buckets;
        std::vector<double> low(buckets, INFINITY), high(buckets, -INFINITY);
        std::vector<double> drawnLow = low, drawnHigh = high;
        const auto slice = [&](double at) {
            return std::min(buckets - 1, static_cast<int>(std::floor((at - from) / width)));
        };
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i] < from || x[i] > to || std::isnan(y[i])) continue;
            const int b = slice(x[i]);
            low[b] = std::min(low[b], y[i]);
            high[b] = std::max(high[b], y[i]);
        }
        for (const Point& p : points) {
            if (p.x < from || p.x > to) continue;
            const int b = slice(p.x);
            drawnLow[b] = std::min(drawnLow[b], p.y);
            drawnHigh[b] = std::max(drawnHigh[b], p.y);
        }
        for (int b = 0; b < buckets; ++b) {
            ASSERT_EQ(drawnLow[b], low[b]) << "slice " << b;
            ASSERT_EQ(drawnHigh[b], high[b]) << "slice " << b;
        }
    }
}

TEST(Decimate, ALevelLineKeepsItsEndsItsSpikeAndItsBreaks) {
    // A value that stays put for 10,000 rows but for a one-row spike, with
    // a gap after row 3000.
    std::vector<double> x, y(10000, 5);
    for (int i = 0; i < 10000; ++i) x.push_back(i);
    y[5000] = 9;
    const auto points = Decimate(x, y, 10.5, 9000.5, 100, 1.0, {3000});
    EXPECT_LE(points.size(), 10u);
    // The line still comes in from the left and leaves on the right, and
    // the view's first and last rows stay: the value scale sees the level.
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points.front().x, 10);
    EXPECT_EQ(points[1].x, 11);
    EXPECT_EQ(points[points.size() - 2].x, 9000);
    EXPECT_EQ(points.back().x, 9001);
    std::size_t breaks = 0, spikes = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (IsBreak(points[i])) {
            ++breaks;
            // Both sides of the break are drawn up to it.
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, points.size());
            EXPECT_LE(points[i - 1].x, 3000);
            EXPECT_GE(points[i + 1].x, 3001);
            EXPECT_GT(points[i - 1].x, points[i - 2].x);
            continue;
        }
        EXPECT_TRUE(points[i].y == 5 || points[i].y == 9) << points[i].y;
        if (points[i].y == 9) ++spikes;
    }
    EXPECT_EQ(breaks, 1u);
    EXPECT_EQ(spikes, 1u);
}

TEST(Gaps, BreakWhereNothingWasMeasuredForLongerThanThreePeriods) {
    struct Case {
        const char* what;
        std::vector<double> x;
        std::vector<std::size_t> gaps;
    };
    const Case cases[] = {
        {"steady", {0, 0.5, 1, 1.5, 2}, {}},
        {"a 45 s pause", {0, 0.5, 1, 46, 46.5, 47}, {2}},
        {"just under three periods", {0, 0.5, 1, 2.4, 2.9, 3.4}, {}},
        {"a second run on the PC clock starts lower", {100, 100.5, 101, 3, 3.5, 4}, {2}},
        {"one row", {5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindGaps(c.x), c.gaps);
    }

    // The break goes between the rows on either side of the gap, whether
    // every row is drawn or only the peaks of each slice.
    for (const int rows : {20, 20000}) {
        SCOPED_TRACE(rows);
        std::vector<double> x, y;
        for (int i = 0; i < rows; ++i) {
            x.push_back(i * 0.5 + (i >= rows / 2 ? 1000 : 0));
            y.push_back(i % 7);
        }
        const auto gaps = FindGaps(x);
        ASSERT_EQ(gaps, (std::vector<std::size_t>{static_cast<std::size_t>(rows / 2 - 1)}));
        const auto points = Decimate(x, y, 0, x.back(), 100, 1.0, gaps);
        std::size_t breaks = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!IsBreak(points[i])) continue;
            ++breaks;
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, points.size());
            EXPECT_EQ(points[i - 1].x, x[static_cast<std::size_t>(rows / 2 - 1)]);
            EXPECT_EQ(points[i + 1].x, x[static_cast<std::size_t>(rows / 2)]);
        }
        EXPECT_EQ(breaks, 1u);
    }
}

}  // namespace
}  // namespace zn84::plot
