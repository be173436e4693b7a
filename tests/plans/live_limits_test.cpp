/*
 * Checks how raw monitor bits become numbers in the shown unit, and how LimitWatch follows limits
 * over a run of samples. Field turns a key into its monitor index, and With builds a complete
 * record with one field set. The watch test feeds one record repeatedly, changing only head_C, and
 * then reads summaries back in the order the limits were given. A must-change limit is checked on
 * its own, with a single sample.
 */
#include "plans/live_limits.h"

#include <gtest/gtest.h>

namespace zn84::plans {
namespace {

std::size_t Field(std::string_view key) { return static_cast<std::size_t>(MonitorFieldByKey(key)); }

MonitorRecord With(std::string_view key, std::uint32_t bits) {
    MonitorRecord r;
    r.values[Field(key)] = bits;
    r.complete = true;
    return r;
}

// Tenths become volts, 16-bit fields are signed, 32-bit ones are not.
TEST(LiveLimits, NumbersAreInTheShownUnit) {
    EXPECT_DOUBLE_EQ(MonitorNumber(With("V1_V", 125), Field("V1_V")), 12.5);
    // 0xFFF6 read as a signed 16-bit number is -10.
    EXPECT_DOUBLE_EQ(MonitorNumber(With("head_C", 0xFFF6), Field("head_C")), -10);
    EXPECT_DOUBLE_EQ(MonitorNumber(With("total_ml", 0xFFFFFFFFu), Field("total_ml")), 4294967295.0);
}

TEST(LiveLimits, WatchLatchesAndSummarises) {
    // head_C must stay within 0 to 100. "run" has no bounds but must change.
    LimitWatch watch({{Field("head_C"), {0.0, 100.0, false}}, {Field("run"), {{}, {}, true}}});
    MonitorRecord r;
    r.values[Field("head_C")] = 50;
    r.values[Field("run")] = 7;
    EXPECT_TRUE(watch.Add(r).empty());
    r.values[Field("head_C")] = 150;
    // Add returns the keys that are out of their limits in this sample.
    EXPECT_EQ(watch.Add(r), std::vector<std::string>{"head_C"});
    r.values[Field("head_C")] = 40;
    EXPECT_TRUE(watch.Add(r).empty());  // back inside, but the mark stays
    EXPECT_FALSE(watch.Holding());
    const auto s = watch.Summaries();
    EXPECT_TRUE(s[0].outOfBounds);
    EXPECT_DOUBLE_EQ(s[0].lowest, 40);
    EXPECT_DOUBLE_EQ(s[0].highest, 150);
    // The mean is (50 + 150 + 40) / 3 = 80, taken over all three samples.
    EXPECT_DOUBLE_EQ(s[0].mean, 80);
    EXPECT_EQ(s[0].samples, 3u);
    EXPECT_FALSE(s[1].outOfBounds);
    EXPECT_TRUE(s[1].neverChanged);  // the heartbeat stood at 7

    LimitWatch one({{Field("run"), {{}, {}, true}}});
    one.Add(r);
    EXPECT_TRUE(one.Holding());  // one sample cannot show a standstill
}

}  // namespace
}  // namespace zn84::plans
