// zn84ctl chart as a user runs it: a page from good logs, and for anything
// else one line naming the file and what is wrong, a status, and no page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ctl/run_ctl.h"
#include "tests/pages/monitor_csv_text.h"
#include "tests/support/temp_folder.h"

namespace zn84::test {
namespace {

std::string GoodLog() {
    return MonitorCsvText({kHeadTempField, kSpeedField}, Seconds(0, 60),
                          [](long s, MonitorRecord& r) {
                              r.values[kHeadTempField] = static_cast<std::uint32_t>(20 + s);
                              r.values[kSpeedField] = 3000;
                          });
}

TEST(ChartCommand, DrawsTheLogsIntoOnePage) {
    TempFolder dir;
    const std::string log = dir.Write("run.csv", GoodLog());
    const std::string page = dir.File("run.html");
    const CtlResult r = RunCtl({"chart", log, "-o", page, "--title", "Unit 00412783"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string html = SlurpFile(page);
    for (const char* text :
         {"<title>Unit 00412783</title>", "<h2>Temperatures</h2>", "<h2>Speeds</h2>",
          "Head temperature (\xC2\xB0"
          "C)",
          "60 rows"})
        EXPECT_NE(html.find(text), std::string::npos) << text;

    // An existing page is replaced only when asked to.
    dir.Write("run.html", "mine");
    const CtlResult again = RunCtl({"chart", log, "-o", page});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(SlurpFile(page), "mine");
    EXPECT_EQ(RunCtl({"chart", log, "-o", page, "--force"}).status, 0);
    EXPECT_NE(SlurpFile(page), "mine");
}

TEST(ChartCommand, WhatIsNoLogGivesOneLineAStatusAndNoPage) {
    TempFolder dir;
    const std::string good = dir.Write("good.csv", GoodLog());
    const struct {
        std::string name, bytes;  // an empty name: a file that is not there
        int status;
        std::string says;
    } cases[] = {
        {"notes.txt", "hello\nworld\n", 2, "notes.txt:1: not a monitor log"},
        {"empty.csv", "", 2, "empty.csv:1: empty"},
        {"binary.csv", std::string("\0\x01\xff\xfe", 4) + "PK", 2, "binary.csv:1:"},
        {"", "", 6, "gone.csv: cannot open"},
    };
    for (const auto& c : cases) {
        const std::string bad = c.name.empty() ? dir.File("gone.csv") : dir.Write(c.name, c.bytes);
        const std::string page = dir.File("out.html");
        const CtlResult r = RunCtl({"chart", good, bad, "-o", page});
        EXPECT_EQ(r.status, c.status) << c.says << "\n" << r.err;
        ASSERT_EQ(r.ErrLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(page)) << c.says;
    }
}

}  // namespace
}  // namespace zn84::test
