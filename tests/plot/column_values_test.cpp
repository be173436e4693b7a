// A log column kept as whole numbers of its smallest place must give back
// exactly the double each value was, whatever mix of places, NaN and values
// that do not fit comes in, appended row by row, set or joined.
#include "plot/core/column_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace zn84::plot {
namespace {

// Bit for bit: -0 is not 0, and NaN is NaN.
bool Same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectHolds(const ColumnValues& c, const std::vector<double>& want) {
    ASSERT_EQ(c.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(Same(c[i], want[i])) << "row " << i << ": " << c[i] << " for " << want[i];
}

TEST(ColumnValues, GivesBackEveryValueExactly) {
    struct Case {
        const char* what;
        std::vector<double> values;
        bool compact;
    };
    const Case cases[] = {
        {"whole numbers", {1013, 0, -40, 65535, NAN, 2147483647}, true},
        {"places grow", {12, 12.3, 5.25, 0.001, NAN, -3.3, 1e-6}, true},
        {"the text's own double",
         {std::strtod("12.3", nullptr), std::strtod("0.1", nullptr), std::strtod("330.4", nullptr)},
         true},
        {"places outgrow 32 bits", {3000000, 0.5, 2000.001}, false},
        {"beyond 32 bits", {1, 2, 4294967296.0, 3}, false},
        {"seven places", {1.5, 0.1234567}, false},
        {"negative zero", {1, -0.0}, false},
        {"infinity", {INFINITY, 1}, false},
        {"all missing", {NAN, NAN}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColumnValues pushed;
        for (double v : c.values) pushed.push_back(v);
        ExpectHolds(pushed, c.values);
        EXPECT_EQ(pushed.compact(), c.compact);

        // Rows made missing first and filled in afterwards, as rows are read.
        ColumnValues set;
        set.AppendMissing(c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) set.Set(i, c.values[i]);
        ExpectHolds(set, c.values);
    }
}

TEST(ColumnValues, JoinsColumnsOfOtherPlacesAndKinds) {
    const std::vector<std::vector<double>> parts[] = {
        {{1, 2, NAN}, {0.25, 3}},                // more places after
        {{0.125, NAN}, {7, 8}},                  // fewer places after
        {{1e9, 2e9}, {0.5}},                     // the joined places no longer fit
        {{0.1234567}, {1, 2}},                   // doubles, then whole numbers
        {{1, 2}, {0.1234567}, {NAN, 4.75}, {}},  // whole numbers, then doubles
    };
    for (const auto& files : parts) {
        ColumnValues joined;
        std::vector<double> want;
        for (const auto& file : files) {
            ColumnValues part;
            for (double v : file) part.push_back(v);
            joined.Append(part);
            joined.AppendMissing(1);
            want.insert(want.end(), file.begin(), file.end());
            want.push_back(NAN);
        }
        ExpectHolds(joined, want);
    }
}

TEST(ColumnValues, KeepsALogsValuesInHalfTheRoom) {
    ColumnValues c;
    c.reserve(1000);
    for (int i = 0; i < 1000; ++i) c.push_back(12.3 + i);
    EXPECT_TRUE(c.compact());
    EXPECT_EQ(c.places(), 1);
    EXPECT_THROW(c.at(1000), std::out_of_range);
    c.Release();
    EXPECT_EQ(c.size(), 0u);
    EXPECT_EQ(c.capacity(), 0u);
}

}  // namespace
}  // namespace zn84::plot
