// zn84ctl report: the service record from the history and from the unit
// on a port, the checksum it prints holding the unit to it later, and the
// statuses of a unit without history, a page already there and a page that
// cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "history/unit_history.h"
#include "plans/test_run.h"
#include "tests/ctl/ctl_fixture.h"
#include "tests/ctl/run_ctl.h"
#include "tests/support/sample_test_run.h"

namespace zn84 {
namespace {

using test::CtlOnModel;
using test::CtlResult;

// Plain substring test, so a phrase can sit anywhere in the output or page.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The "settings checksum: XXXX" info prints.
std::string ChecksumOf(const std::string& infoOut) {
    const std::string tag = "settings checksum: ";
    const auto at = infoOut.find(tag);
    // Takes the 19 characters after the tag, or an empty string when info printed no tag; callers
    // check the size is 19, so a missing or shortened checksum shows up as a size mismatch rather
    // than a wrong match.
    return at == std::string::npos ? std::string() : infoOut.substr(at + tag.size(), 19);
}

class Report : public CtlOnModel {
  protected:
    // Where the fixture's Ctl runs keep unit snapshots; the report tests open the same store so
    // they see what read and write left there.
    std::string History() const { return state_.Path() + "/zn84/units"; }

    // A failing test run kept after the snapshots zn84ctl made.
    void KeepTestRun() {
        const history::HistoryStore store(History());
        // Newest needs a snapshot of this serial already kept, so a Ctl read must come before
        // KeepTestRun.
        const auto newest = store.Newest("00412783");
        ASSERT_TRUE(newest);
        // The run is stored against the newest snapshot's info and its settings as text, so it
        // sorts after every snapshot taken so far.
        const auto kept = plans::RecordTestRun(store, newest->info, test::SampleTestRun(40, true),
                                               FormatSettingsText(newest->values, {}));
        ASSERT_TRUE(kept.error.empty()) << kept.error;
    }
};

// Order matters: read gives the snapshot, the test run follows it, and the write after it gives
// the before and after pair the page compares.
TEST_F(Report, RecordFromTheHistoryAndTheChecksumHoldsTheUnitToIt) {
    ASSERT_EQ(Ctl({"read"}).status, 0);
    KeepTestRun();
    // A change after the run: the record shows it against the snapshot before.
    ASSERT_EQ(Ctl({"write", "idling_speed_rpm=3000", "--store", "--yes"}).status, 0);
    const std::string page = dir_.Path() + "/record.html";
    // RunCtl without a port: report by serial works from the history alone.
    const CtlResult report = test::RunCtl({"report", "00412783", "-o", page});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(Contains(report.out, "last test FAIL")) << report.out;
    const std::string text = test::SlurpFile(page);
    EXPECT_TRUE(Contains(text, "Result: FAIL"));
    EXPECT_TRUE(Contains(text, "First failing step: throttle idle 1200"));
    EXPECT_TRUE(Contains(text, "changed, was 2800")) << "the write's snapshots, after and before";
    EXPECT_TRUE(Contains(text, "4711")) << "the totals the run's totals step found";

    // The checksum on the page is the unit's as info prints it.
    const CtlResult info = Ctl({"info"});
    const std::string sum = ChecksumOf(info.out);
    ASSERT_EQ(sum.size(), 19u) << info.out;
    EXPECT_TRUE(Contains(text, "Settings checksum: " + sum)) << sum;
    const CtlResult same = Ctl({"diff", "--checksum", sum});
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    // Scripting a new reply changes the unit's settings, so the same checksum must now fail with
    // status 1, and the printed checksum differs from the old one.
    controller_.Script("isr", "3100");
    const CtlResult differs = Ctl({"diff", "--checksum", sum});
    EXPECT_EQ(differs.status, 1) << differs.err;
    EXPECT_TRUE(Contains(differs.out, "differs from " + sum)) << differs.out;
    EXPECT_NE(ChecksumOf(differs.out), sum);
    // A malformed checksum is a usage error: status 2 and exactly one error line.
    const CtlResult bad = Ctl({"diff", "--checksum", "12-34"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.ErrLines().size(), 1u) << bad.err;

    // A page there already stays unless --force.
    const CtlResult again = test::RunCtl({"report", "00412783", "-o", page});
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(Contains(again.err, "--force")) << again.err;
    EXPECT_EQ(test::SlurpFile(page), text);
    EXPECT_EQ(test::RunCtl({"report", "00412783", "-o", page, "--force"}).status, 0);
}

TEST_F(Report, UnitWithoutHistoryAndUnwritablePage) {
    // An unknown serial fails with status 2 before any file is created.
    const CtlResult none = test::RunCtl({"report", "99999999", "-o", dir_.Path() + "/r.html"});
    EXPECT_EQ(none.status, 2);
    ASSERT_EQ(none.ErrLines().size(), 1u) << none.err;
    EXPECT_TRUE(Contains(none.err, "unit 99999999 has no history")) << none.err;
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "/r.html"));

    ASSERT_EQ(Ctl({"read"}).status, 0);
    // A missing folder gives status 6, while --no-history with a serial gives 2, since there is
    // nothing to report from.
    const CtlResult unwritable =
        test::RunCtl({"report", "00412783", "-o", dir_.Path() + "/no/such/folder/r.html"});
    EXPECT_EQ(unwritable.status, 6) << unwritable.err;
    EXPECT_EQ(unwritable.ErrLines().size(), 1u) << unwritable.err;
    EXPECT_EQ(
        test::RunCtl({"report", "00412783", "-o", dir_.Path() + "/r.html", "--no-history"}).status,
        2);
}

TEST_F(Report, PortReadsTheUnitNowAndKeepsASnapshot) {
    const std::string page = dir_.Path() + "/now.html";
    // With the fixture's port, report reads the unit now, and that READ adds one snapshot, as read
    // does.
    const CtlResult report = Ctl({"report", "-o", page});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(HistoryFiles().size(), 1u) << "the READ is kept as read keeps it";
    const std::string text = test::SlurpFile(page);
    EXPECT_TRUE(Contains(text, "read from the unit on " + peer_.Device())) << "totals read now";
    EXPECT_TRUE(Contains(text, "This unit has never been tested"));
    EXPECT_TRUE(Contains(text, "00412783"));
}

TEST_F(Report, AllWritesARecordPerUnitAndASummary) {
    ASSERT_EQ(Ctl({"read"}).status, 0);
    KeepTestRun();
    const std::string out = dir_.Path() + "/records";
    // --all writes one page per serial plus an index.html linking each page and counting passes.
    const CtlResult all = test::RunCtl({"report", "--all", "-o", out});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_TRUE(Contains(test::SlurpFile(out + "/00412783.html"), "Result: FAIL"));
    const std::string index = test::SlurpFile(out + "/index.html");
    EXPECT_TRUE(Contains(index, "href=\"00412783.html\"")) << index;
    EXPECT_TRUE(Contains(index, "throttle idle 1200")) << index;
    EXPECT_TRUE(Contains(index, "0 of 1 units passed")) << index;
}

}  // namespace
}  // namespace zn84
