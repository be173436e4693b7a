// zn84ctl and the units' history: what each command records, what the
// history commands show of it, restoring a snapshot by SERIAL@TIME, and
// what a failure to record does to each command.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ctl/ctl_fixture.h"
#include "tests/ctl/run_ctl.h"

namespace zn84 {
namespace {

using test::CtlOnModel;
using test::CtlResult;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The "time" line of a snapshot file.
std::string TimeOf(const std::string& file) {
    const std::string text = test::SlurpFile(file);
    const auto at = text.find("\n# time: ") + 9;
    return text.substr(at, text.find('\n', at) - at);
}

// The commands that went out after the first `from` that are not READ's.
std::vector<std::string> WritesSince(const std::vector<std::string>& commands, std::size_t from) {
    std::vector<std::string> writes;
    const auto& reads = test::ReadCommands();
    for (std::size_t i = from; i < commands.size(); ++i) {
        if (std::find(reads.begin(), reads.end(), commands[i]) == reads.end())
            writes.push_back(commands[i]);
    }
    return writes;
}

TEST_F(CtlOnModel, EachCommandLeavesASnapshotAndTheHistoryShowsWhatChanged) {
    const CtlResult first = Ctl({"read"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "") << "nothing to say before the first snapshot";
    ASSERT_EQ(Ctl({"write", "idling_speed_rpm=3000", "--store", "--note", "new pump"}).status, 0);
    // The unit changed since: read and info say so in one line.
    controller_.Script("isr", "3100");
    const CtlResult read = Ctl({"read"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(Contains(read.out, "idling_speed_rpm = 3100")) << read.out;
    EXPECT_TRUE(Contains(read.err, "differs from its newest snapshot")) << read.err;
    EXPECT_TRUE(Contains(read.err, "in 1 setting: idling_speed_rpm\n")) << read.err;
    EXPECT_TRUE(Contains(Ctl({"info"}).out, "history: the unit holds what its newest snapshot"));
    ASSERT_EQ(HistoryFiles().size(), 3u);
    EXPECT_TRUE(Contains(test::SlurpFile(HistoryFiles()[1]), "\n# note: new pump\n"));

    const CtlResult units = test::RunCtl({"history"});
    EXPECT_EQ(units.status, 0) << units.err;
    EXPECT_TRUE(
        Contains(units.out, "00412783  ZN84E     V107      " + TimeOf(HistoryFiles()[2]) + "  3\n"))
        << units.out;

    const CtlResult list = test::RunCtl({"history", "00412783"});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto newest = list.out.find(TimeOf(HistoryFiles()[2]) + "  read");
    const auto written = list.out.find(TimeOf(HistoryFiles()[1]) + "  write (after)");
    const auto oldest = list.out.find(TimeOf(HistoryFiles()[0]) + "  read");
    EXPECT_LT(newest, written) << list.out;
    EXPECT_LT(written, oldest) << list.out;
    EXPECT_TRUE(Contains(list.out, ": new pump\n    changed: idling_speed_rpm\n")) << list.out;
    EXPECT_TRUE(Contains(list.out, "    first snapshot\n")) << list.out;

    const CtlResult diff = test::RunCtl(
        {"history", "00412783", "--diff", TimeOf(HistoryFiles()[0]), TimeOf(HistoryFiles()[2])});
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_TRUE(Contains(diff.out, "idling_speed_rpm: A 2800, B 3100\n")) << diff.out;

    EXPECT_EQ(Ctl({"diff", "--last"}).status, 0);
    controller_.Script("isr", "3200");
    const CtlResult last = Ctl({"diff", "--last"});
    EXPECT_EQ(last.status, 1) << last.err;
    EXPECT_EQ(last.out, "idling_speed_rpm: snapshot 3100, unit 3200\n");
    EXPECT_EQ(HistoryFiles().size(), 3u) << "info and diff record nothing";
}

TEST_F(CtlOnModel, RestoreTakesASnapshotBySerialAndTime) {
    ASSERT_EQ(Ctl({"read"}).status, 0);
    const std::string factory = TimeOf(HistoryFiles()[0]);
    ASSERT_EQ(Ctl({"write", "idling_speed_rpm=3000", "--store"}).status, 0);

    // Enough of the time to name one snapshot; less names two and sends nothing.
    const std::size_t sent = peer_.Commands().size();
    const CtlResult vague = Ctl({"restore", "00412783@" + factory.substr(0, 4), "--yes"});
    EXPECT_EQ(vague.status, 2);
    EXPECT_TRUE(Contains(vague.err, "2 snapshots match")) << vague.err;
    EXPECT_EQ(peer_.Commands().size(), sent) << "not even a READ";
    EXPECT_EQ(Ctl({"restore", "00412783@2099", "--yes"}).status, 2);
    EXPECT_EQ(Ctl({"restore", "99999999@" + factory, "--yes"}).status, 2);

    const CtlResult restore = Ctl({"restore", "00412783@" + factory, "--yes"});
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(controller_.Working().idlingSpeedRpm, 2800);
    // A snapshot before it and after it.
    const auto files = HistoryFiles();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_TRUE(Contains(restore.err, "saved in " + files[2] + "\n")) << restore.err;
    EXPECT_TRUE(Contains(test::SlurpFile(files[3]), "# event: restore\n# stage: after\n"));

    // init tells the way back as a reference to the snapshot before it.
    const CtlResult init = Ctl({"init", "--yes"});
    ASSERT_EQ(init.status, 0) << init.err;
    const auto now = HistoryFiles();
    ASSERT_EQ(now.size(), 6u);
    EXPECT_TRUE(Contains(
        init.out, "to put them back: zn84ctl restore 00412783@" + TimeOf(now[4]) + " --port"))
        << init.out;
}

TEST_F(CtlOnModel, NoHistoryRecordsNothingAndHistoryDirRecordsThere) {
    const test::TempDir other;
    ASSERT_EQ(Ctl({"read", "--no-history"}).status, 0);
    ASSERT_EQ(test::RunCtl({"--history", other.Path(), "read", "--port", peer_.Device()}).status,
              0);
    EXPECT_TRUE(HistoryFiles().empty());
    EXPECT_EQ(test::TempFolder::ListNames(other.Path() + "/00412783").size(), 1u);

    // Restore's safety copy goes where it went before the history.
    const std::string file = dir_.Write("unit.toml", test::FileText(test::kFactoryLines));
    const CtlResult restore = Ctl({"restore", file, "--yes", "--no-history"});
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_TRUE(Contains(restore.err, state_.Path() + "/zn84ctl/00412783-")) << restore.err;
    EXPECT_TRUE(HistoryFiles().empty());
}

TEST_F(CtlOnModel, AUnitWithoutASerialNumberIsKeptApart) {
    // One blank inside: the identification line did not split as it should.
    controller_.Script("opidsnread1", "0041 2783");
    ASSERT_EQ(Ctl({"read"}).status, 0);
    EXPECT_TRUE(HistoryFiles().empty());
    EXPECT_EQ(HistoryFiles("no-serial").size(), 1u);
    const CtlResult list = test::RunCtl({"history", "no-serial"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(Contains(list.out, "first snapshot")) << list.out;
    // Another unit without one may have left that snapshot: nothing to
    // compare with.
    controller_.Script("isr", "3100");
    EXPECT_EQ(Ctl({"read"}).err, "");
    EXPECT_EQ(Ctl({"diff", "--last"}).status, 2);
}

TEST_F(CtlOnModel, AFailureToRecordEndsWithStatus6AndLosesNothing) {
    // The history's folder where a file is: nothing can be kept there.
    const std::string blocked = dir_.Write("blocked", "a file") + "/units";
    // The command's own work is done and shown, and it ends with status 6:
    // a history that stopped keeping snapshots must not go unnoticed.
    const CtlResult read = Ctl({"read", "--history", blocked});
    EXPECT_EQ(read.status, 6) << read.err;
    EXPECT_TRUE(Contains(read.out, "idling_speed_rpm = 2800")) << read.out;
    EXPECT_TRUE(Contains(read.err, "not kept in the unit's history")) << read.err;

    const CtlResult write = Ctl({"write", "idling_speed_rpm=3000", "--history", blocked});
    EXPECT_EQ(write.status, 6) << write.err;
    EXPECT_TRUE(Contains(write.out, "verified")) << write.out;
    EXPECT_TRUE(Contains(write.err, "not kept in the unit's history")) << write.err;

    const std::string file = dir_.File("unit.toml");
    const CtlResult backup = Ctl({"backup", file, "--history", blocked});
    EXPECT_EQ(backup.status, 6) << backup.err;
    EXPECT_TRUE(Contains(test::SlurpFile(file), "idling_speed_rpm = 3000"));

    // Neither the file nor the history: the settings read go to standard
    // output rather than be lost.
    const CtlResult nowhere = Ctl({"backup", dir_.File("missing/unit.toml"), "--history", blocked});
    EXPECT_EQ(nowhere.status, 6) << nowhere.err;
    EXPECT_TRUE(Contains(nowhere.out, "idling_speed_rpm = 3000")) << nowhere.out;

    // The file cannot be written but the history can: kept there, and said.
    const CtlResult fileOnly = Ctl({"backup", dir_.File("missing/unit.toml")});
    EXPECT_EQ(fileOnly.status, 6) << fileOnly.err;
    ASSERT_EQ(HistoryFiles().size(), 1u);
    EXPECT_TRUE(Contains(fileOnly.err, "kept in " + HistoryFiles()[0])) << fileOnly.err;
    EXPECT_EQ(fileOnly.out, "");

    // Restore's safety copy is the one snapshot it cannot go without.
    const std::size_t sent = peer_.Commands().size();
    const std::string back = dir_.Write("back.toml", test::FileText(test::kFactoryLines));
    const CtlResult restore = Ctl({"restore", back, "--yes", "--history", blocked});
    EXPECT_EQ(restore.status, 6) << restore.err;
    EXPECT_TRUE(Contains(restore.err, "--no-backup")) << restore.err;
    EXPECT_EQ(WritesSince(peer_.Commands(), sent), std::vector<std::string>{});
}

}  // namespace
}  // namespace zn84
