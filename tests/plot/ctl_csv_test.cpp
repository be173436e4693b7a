// The CSV that zn84ctl monitor itself writes against the simulator, read
// back: a change to zn84ctl's columns or values shows up here.
#include <gtest/gtest.h>

#include "plot/core/log_reader.h"
#include "tests/ctl/run_ctl.h"
#include "tests/plot/plot_files.h"
#include "tests/support/running_sim.h"

namespace zn84::plot {
namespace {

TEST(LogReader, ReadsTheCsvZn84ctlMonitorWrites) {
    test::TempFolder folder;
    const std::string csv = folder.Path() + "/run.csv";
    test::RunningSim sim;
    const test::CtlResult r = test::RunCtl(
        {"monitor", "--count", "3", "--interval", "100", "--csv", csv, "--port", sim.Device()});
    ASSERT_EQ(r.status, 0) << r.err;

    const LoadResult read = LoadLogs({csv});
    ASSERT_TRUE(read.errors.empty()) << read.errors[0].Text();
    const LogSeries& s = read.series;
    EXPECT_EQ(s.rows, 3u);
    EXPECT_EQ(s.skippedRows, 0u);
    ASSERT_EQ(s.columns.size(), 25u);
    // Every column zn84ctl writes is the field the table says, by its one name.
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        EXPECT_EQ(s.columns[i].field, static_cast<int>(i)) << s.columns[i].name;
        EXPECT_EQ(s.columns[i].name, kMonitorFields[i].name);
    }
    EXPECT_TRUE(s.clockIsWallTime);
    const int pressure = s.Find("Atmospheric pressure (hPa)");
    ASSERT_GE(pressure, 0);
    EXPECT_EQ(s.columns[static_cast<std::size_t>(pressure)].values[0],
              1013);  // the simulator's fixed value
    const int temperature = s.Find(
        "Head temperature (\xC2\xB0"
        "C)");
    ASSERT_GE(temperature, 0);
    EXPECT_EQ(GroupOf(s.columns[static_cast<std::size_t>(temperature)]), "Temperatures");
    // Rows in order on the wall clock of zn84ctl's time column.
    EXPECT_LT(s.timeMs[0], s.timeMs[1]);
    EXPECT_LT(s.timeMs[1], s.timeMs[2]);
}

// --bom (the default for a file on Windows) marks the file as UTF-8 for
// spreadsheet programs: only at its start, never again where --append adds
// a run, and the plot reads it as it reads any other.
TEST(LogReader, ReadsACsvWithAByteOrderMarkAndARunAppendedToIt) {
    test::TempFolder folder;
    const std::string csv = folder.Path() + "/run.csv";
    test::RunningSim sim;
    for (const char* more : {"--force", "--append"}) {
        const test::CtlResult r =
            test::RunCtl({"monitor", "--count", "2", "--interval", "100", "--csv", csv, "--bom",
                          more, "--port", sim.Device()});
        ASSERT_EQ(r.status, 0) << more << ": " << r.err;
    }
    const std::string text = folder.Read("run.csv");
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBFtime,")) << text.substr(0, 20);
    EXPECT_EQ(text.find("\xEF\xBB\xBF", 1), std::string::npos) << "a second mark mid-file";
    const LoadResult read = LoadLogs({csv});
    ASSERT_TRUE(read.errors.empty()) << read.errors[0].Text();
    EXPECT_EQ(read.series.rows, 4u);
    EXPECT_EQ(read.series.skippedRows, 0u);
    ASSERT_EQ(read.series.columns.size(), 25u);
    EXPECT_EQ(read.series.columns[0].field, 0);

#ifndef _WIN32
    // Linux tools and scripts read the first cell as "time": no mark unless asked.
    const std::string plain = folder.Path() + "/plain.csv";
    ASSERT_EQ(
        test::RunCtl({"monitor", "--count", "1", "--csv", plain, "--port", sim.Device()}).status,
        0);
    EXPECT_TRUE(folder.Read("plain.csv").starts_with("time,"));
#endif
}

}  // namespace
}  // namespace zn84::plot
