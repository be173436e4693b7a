// The log reader on the files it meets: the data log as the dialog's own
// code writes it, renewed sessions, other sensor selections, rows cut short,
// zn84ctl's CSV, and files that are no monitor log at all.
#include "plot/core/log_reader.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "monitor/data_log.h"
#include "monitor/monitor_record.h"
#include "tests/plot/plot_files.h"

namespace zn84::plot {
namespace {

using test::DataLogFile;
using test::TempFolder;

double At(const LogSeries& s, std::string_view title, std::size_t row) {
    const int c = s.Find(title);
    EXPECT_GE(c, 0) << title;
    return c < 0 ? NAN : s.columns[static_cast<std::size_t>(c)].values.at(row);
}

TEST(LogReader, ReadsTheDataLogAsTheDialogWritesIt) {
    TempFolder folder;
    const std::string path = folder.Write("log_20261212101500.CSV", DataLogFile(0, 3, 0b11, true));
    const LoadResult r = LoadLogs({path});
    ASSERT_TRUE(r.errors.empty()) << r.errors[0].Text();
    const LogSeries& s = r.series;
    EXPECT_EQ(s.rows, 3u);
    EXPECT_EQ(s.skippedRows, 0u);
    EXPECT_TRUE(s.notes.empty());
    EXPECT_TRUE(s.clockIsWallTime);
    EXPECT_EQ(s.columns.size(), 19u);  // every value column the header names
    for (const auto& c : s.columns) EXPECT_TRUE(c.named) << c.name;
    // Degree sign from 0x81 0x8B, leading blanks, tenths, h : m : s.
    EXPECT_EQ(At(s,
                 "Head temperature (\xC2\xB0"
                 "C)",
                 1),
              86);
    EXPECT_EQ(At(s, "Power supply voltage (V)", 0), 12.3);
    EXPECT_EQ(At(s, "Operating time (h:m:s)", 2), 3600 + 2 * 60 + 7);
    EXPECT_EQ(At(s, "Current2 (A)", 0), 10.5);
    EXPECT_EQ(At(s, "Total fuel consumption (ml)", 0), 987654);
    // Rows half a second apart on the wall clock of DATE and TIME.
    EXPECT_EQ(s.timeMs[1] - s.timeMs[0], 500);
    EXPECT_EQ(GroupOf(s.columns[static_cast<std::size_t>(s.Find("Head temperature"))]),
              "Temperatures");
}

TEST(LogReader, FallsBackToPcTimeWithoutAReadableDate) {
    std::string bytes = DataLogFile(0, 3, 0b11, true);
    // The second row's date is unreadable: the whole series moves to the PC clock.
    const std::size_t second = bytes.find("\r\n20261212,", bytes.find("\r\n20261212,") + 2);
    bytes.replace(second + 2, 8, "2026AB12");
    TempFolder folder;
    const LoadResult r = LoadLogs({folder.Write("log.CSV", bytes)});
    ASSERT_TRUE(r.errors.empty()) << r.errors[0].Text();
    EXPECT_FALSE(r.series.clockIsWallTime);
    EXPECT_EQ(r.series.timeMs, (std::vector<double>{1'000'000, 1'000'500, 1'001'000}));
}

TEST(LogReader, JoinsARenewedSessionInTheOrderOfItsRunningCount) {
    TempFolder folder;
    // Named so that the folder's order is not the session's order.
    folder.Write("log_20261212101500_1.CSV", DataLogFile(kLogRowsPerFile, 2, 0b11, true));
    folder.Write("log_20261212101500.CSV", DataLogFile(0, 4, 0b11, true));
    for (const bool asFolder : {true, false}) {
        SCOPED_TRACE(asFolder ? "folder" : "files");
        const LoadResult r = asFolder ? LoadLogs({folder.Path()})
                                      : LoadLogs({folder.Path() + "/log_20261212101500_1.CSV",
                                                  folder.Path() + "/log_20261212101500.CSV"});
        ASSERT_TRUE(r.errors.empty()) << r.errors[0].Text();
        EXPECT_EQ(r.series.rows, 6u);
        ASSERT_EQ(r.series.files.size(), 2u);
        EXPECT_NE(r.series.files[0].find("101500.CSV"), std::string::npos);
        for (std::size_t i = 1; i < r.series.rows; ++i)
            EXPECT_LT(r.series.timeMs[i - 1], r.series.timeMs[i]);
    }
}

// Other selections than Current1 and Current2: the header stays the same,
// the values under it do not.
TEST(LogReader, NamesNoSensorColumnTheHeaderDoesNotDescribe) {
    struct Case {
        unsigned sensors;
        std::vector<std::string> unnamed;
    };
    const Case cases[] = {
        {0b0000'0000, {}},
        {0b0000'0001, {"Unnamed column 19"}},
        {0b1111'1111,
         {"Unnamed column 19", "Unnamed column 20", "Unnamed column 21", "Unnamed column 22",
          "Unnamed column 23", "Unnamed column 24", "Unnamed column 25", "Unnamed column 26"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensors);
        TempFolder folder;
        const LoadResult r =
            LoadLogs({folder.Write("log.CSV", DataLogFile(0, 2, c.sensors, true))});
        ASSERT_TRUE(r.errors.empty()) << r.errors[0].Text();
        const LogSeries& s = r.series;
        EXPECT_EQ(s.rows, 2u);
        std::vector<std::string> unnamed;
        for (const auto& col : s.columns) {
            if (!col.named) unnamed.push_back(col.name);
        }
        EXPECT_EQ(unnamed, c.unnamed);
        // Not mislabelled: the values after the sensors stay where they belong.
        EXPECT_EQ(At(s, "Generated electricity (W)", 0), 350);
        EXPECT_EQ(At(s, "Total fuel consumption (ml)", 1), 987654);
        EXPECT_EQ(s.Find("Current1 (A)"), -1);
        ASSERT_EQ(s.notes.size(), 1u);
        EXPECT_NE(s.notes[0].message.find("sensor selection"), std::string::npos);
    }
}

TEST(LogReader, SkipsAndCountsARowCutShort) {
    std::string whole = DataLogFile(0, 3, 0b11, false);
    // A crash mid-row: no end, no NUL. Then the same cut with the NUL that a
    // later close would add, and a cut in the middle of the file.
    const std::string cut = whole.substr(0, whole.size() - 20);
    const std::string lastRow = whole.substr(whole.rfind("\r\n", whole.size() - 3) + 2);
    const std::string middle = DataLogFile(0, 1, 0b11, false) + lastRow.substr(0, 30) + "\r\n" +
                               DataLogFile(1, 1, 0b11, false).substr(kLogHeader.size());
    for (const std::string& bytes : {cut, cut + '\0', middle}) {
        TempFolder folder;
        const LoadResult r = LoadLogs({folder.Write("log.CSV", bytes)});
        ASSERT_TRUE(r.errors.empty()) << r.errors[0].Text();
        EXPECT_EQ(r.series.rows, 2u);
        EXPECT_EQ(r.series.skippedRows, 1u);
        ASSERT_EQ(r.series.notes.size(), 1u);
        EXPECT_NE(r.series.notes[0].message.find("cut short"), std::string::npos);
    }
}

TEST(LogReader, ReadsZn84ctlMonitorCsv) {
    const std::string csv =
        "time,Atmospheric pressure [hPa],Head temperature [\xC2\xB0"
        "C],Power supply voltage [V],"
        "Operating time [h:m:s],Current3 [A],Total operation time [h:m:s]\r\n"
        "2026-12-12T10:15:00.250+01:00,1013,85,12.3,01:02:05,0.4,111:06:40\r\n"
        "2026-12-12T10:15:01.250+01:00,1012,-3,12.4,01:02:06,-0.5,111:06:41\r\n";
    TempFolder folder;
    const LoadResult r = LoadLogs({folder.Write("run.csv", csv)});
    ASSERT_TRUE(r.errors.empty()) << r.errors[0].Text();
    const LogSeries& s = r.series;
    EXPECT_EQ(s.rows, 2u);
    EXPECT_EQ(s.columns.size(), 6u);
    EXPECT_EQ(At(s,
                 "Head temperature (\xC2\xB0"
                 "C)",
                 1),
              -3);
    EXPECT_EQ(At(s, "Operating time", 0), 3725);
    EXPECT_EQ(At(s, "Total operating time", 1), 400001);
    EXPECT_EQ(At(s, "Current3 (A)", 1), -0.5);
    EXPECT_EQ(s.timeMs[1] - s.timeMs[0], 1000);
    EXPECT_EQ(GroupOf(s.columns[4]), "Currents");
}

// The two formats name some fields differently ("Current1(A)" against
// "Current1 ( Battery charging ) [A]"); read together, each quantity is one
// column, named as the monitor field table names it.
TEST(LogReader, OneColumnPerQuantityAcrossBothFormats) {
    TempFolder folder;
    folder.Write("log_20261212101500.CSV", DataLogFile(0, 2, 0b11, true));
    folder.Write(
        "run.csv",
        "time,Current1 ( Battery charging ) [A],Total operation time [h:m:s],Current3 [A]\r\n"
        "2026-12-12T10:20:00.000+01:00,5.5,111:10:00,0.4\r\n");
    const LoadResult r = LoadLogs({folder.Path()});
    ASSERT_TRUE(r.errors.empty()) << r.errors[0].Text();
    const LogSeries& s = r.series;
    ASSERT_EQ(s.rows, 3u);
    std::set<std::string> titles;
    for (const auto& c : s.columns)
        EXPECT_TRUE(titles.insert(c.Title()).second) << c.Title() << " twice";
    EXPECT_EQ(s.columns.size(), 20u);  // the data log's 19 and Current3
    EXPECT_EQ(At(s, "Current1 (A)", 0), 5.2);
    EXPECT_EQ(At(s, "Current1 (A)", 2), 5.5);
    EXPECT_EQ(At(s, "Total operating time (h:m:s)", 0), 400000);
    EXPECT_EQ(At(s, "Total operating time (h:m:s)", 2), 400200);
    for (const auto& c : s.columns) {
        ASSERT_GE(c.field, 0) << c.name;
        EXPECT_EQ(c.name, kMonitorFields[static_cast<std::size_t>(c.field)].name);
    }
    // The lifetime totals are left out of a new view.
    EXPECT_EQ(DefaultHiddenTitles(), (std::set<std::string>{"Total operating time (h:m:s)",
                                                            "Total fuel consumption (ml)"}));
}

TEST(LogReader, RefusesGarbageNamingFileAndLine) {
    const std::string header(kLogHeader);
    std::string binary;
    for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t line;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", 1, "empty file"},
        {"binary", binary, 1, "not a monitor log"},
        {"no line end", std::string(70000, 'x'), 1, "longer than"},
        {"another program", "id,name,price\r\n1,bolt,0.20\r\n", 1, "neither the data log's header"},
        {"header only", header, 2, "no rows after the header"},
        {"closed, header only", header + '\0', 2, "no rows after the header"},
        {"csv header only", "time,Rotation speed [rpm]\r\n", 2, "no rows after the header"},
        {"nothing readable", header + "x,y,z,\r\n", 3, "no readable rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const LoadResult r = LoadLogs({folder.Write("bad.CSV", c.bytes)});
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].file, "bad.CSV");
        EXPECT_EQ(r.errors[0].line, c.line);
        EXPECT_NE(r.errors[0].message.find(c.says), std::string::npos) << r.errors[0].message;
        EXPECT_EQ(r.series.rows, 0u);
    }
    // One bad file among good ones does not stop the others.
    TempFolder folder;
    folder.Write("log_a.CSV", DataLogFile(0, 2, 0b11, true));
    folder.Write("notes.csv", "id,name\r\n");
    const LoadResult r = LoadLogs({folder.Path(), folder.Path() + "/missing.CSV"});
    EXPECT_EQ(r.series.rows, 2u);
    EXPECT_EQ(r.errors.size(), 2u);
}

}  // namespace
}  // namespace zn84::plot
