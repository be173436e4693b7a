// The dialog keeps each unit's history without the user noticing: a
// snapshot after a READ and after Save's read-back that brought every
// setting, none without a serial number or with --no-history, and a store
// that cannot be written changes nothing the user sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/czn62_dlg.h"
#include "history/unit_history.h"
#include "link/comm_port.h"
#include "monitor/data_log.h"
#include "res/dialog_template.h"
#include "settings/settings_file.h"
#include "tests/dialog/fake_host.h"
#include "tests/support/running_sim.h"
#include "tests/support/temp_folder.h"

namespace zn84 {
namespace {

using history::Event;
using test::DialogUnderTest;
using test::FakeHost;

constexpr const char* kSimSerial = "00412783";

class DialogHistoryTest : public ::testing::Test {
  protected:
    void TearDown() override { CloseCommPort(); }

    // Opens the simulator's port in `d`, then runs READ.
    static void OpenAndRead(DialogUnderTest& d, test::RunningSim& sim) {
        d.dlg.Text(idc::kPort) = sim.Device();
        d.layer.OnCommand(idc::kOpen);
        ASSERT_NE(g_hComm, platform::kInvalidPort);
        d.layer.OnCommand(idc::kRead);
    }

    std::vector<history::Snapshot> Snapshots(std::string_view serial) const {
        std::vector<history::Snapshot> snapshots;
        history::HistoryStore(store_.Path()).Snapshots(serial, snapshots);
        return snapshots;
    }

    test::TempFolder store_{"zn84-dialog-history"};
};

TEST_F(DialogHistoryTest, ReadAndSaveEachLeaveOneSnapshotOfWhatTheDialogShows) {
    test::RunningSim sim;
    FakeHost host;
    host.answerOk = true;
    DialogUnderTest d(host);
    d.layer.SetHistoryFolder(store_.Path());
    OpenAndRead(d, sim);
    ASSERT_EQ(Snapshots(kSimSerial).size(), 1u);

    d.dlg.Text(idc::kIdlingSpeed) = "3100";
    d.layer.OnCommand(idc::kSaveSettings);

    const std::vector<history::Snapshot> snapshots = Snapshots(kSimSerial);
    ASSERT_EQ(snapshots.size(), 2u);
    const history::Snapshot& saved = snapshots[0];  // newest first
    const history::Snapshot& read = snapshots[1];
    EXPECT_EQ(read.info.event, Event::kRead);
    EXPECT_EQ(saved.info.event, Event::kSave);
    for (const history::Snapshot* s : {&read, &saved}) {
        EXPECT_EQ(s->error, "") << s->path;
        EXPECT_EQ(s->info.program, "zn84-duze");
        EXPECT_FALSE(s->info.version.empty());
        EXPECT_FALSE(s->info.model.empty());
        EXPECT_FALSE(s->info.firmware.empty());
    }
    // The snapshot after Save is what the read-back showed, a file that
    // restores as it is; the one change since READ is named.
    const SettingValues shown = ValuesFromDialog(d.dlg);
    ASSERT_EQ(saved.values.size(), shown.size());
    for (const auto& [key, value] : shown) {
        ASSERT_TRUE(saved.values.contains(key)) << key;
        EXPECT_EQ(saved.values.at(key).items, value.items) << key;
    }
    ASSERT_EQ(saved.changed.size(), 1u);
    EXPECT_EQ(saved.changed[0]->key, std::string_view("idling_speed_rpm"));
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_TRUE(host.notes.empty());
}

// Nothing is kept when the user asked for no history, when the unit gives
// no serial number (its snapshots could not be told from another's), when
// READ stopped before the last setting, or when Save was cancelled. A READ
// that lost only the totals still brought every setting and is kept.
TEST_F(DialogHistoryTest, KeepsOnlyWholeSettingsOfAUnitWithASerialNumber) {
    struct Case {
        const char* what;
        bool history;
        const char* serial;
        std::uint32_t hangupAfter;  // replies before the line drops; 0 never
        std::size_t kept;
    };
    // READ's replies: interface, 4 channels, 9 values, 2 tables, then model,
    // firmware and serial number (19), then the totals.
    const Case cases[] = {
        {"--no-history", false, kSimSerial, 0, 0},
        {"no serial number", true, "", 0, 0},
        {"lost in the channels", true, kSimSerial, 3, 0},
        {"lost before the serial number", true, kSimSerial, 18, 0},
        {"lost in the totals", true, kSimSerial, 19, 1},
    };
    for (const Case& c : cases) {
        test::TempFolder store("zn84-dialog-history");
        sim::FaultOptions faults;
        faults.hangupAfter = c.hangupAfter;
        test::RunningSim sim(faults);
        sim.Server().WithModel([&](sim::ControllerModel& m) { m.SetSerialNumber(c.serial); });
        FakeHost host;
        DialogUnderTest d(host);
        if (c.history) d.layer.SetHistoryFolder(store.Path());
        OpenAndRead(d, sim);
        std::vector<history::UnitSummary> units;
        ASSERT_EQ(history::HistoryStore(store.Path()).Units(units), "") << c.what;
        std::size_t kept = 0;
        for (const history::UnitSummary& unit : units) kept += unit.snapshots;
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_TRUE(host.notes.empty()) << c.what;
        CloseCommPort();
    }

    test::RunningSim sim;
    FakeHost host;  // answers Cancel to "Save settings ?"
    DialogUnderTest d(host);
    d.layer.SetHistoryFolder(store_.Path());
    d.dlg.Text(idc::kPort) = sim.Device();
    d.layer.OnCommand(idc::kOpen);
    d.layer.OnCommand(idc::kSaveSettings);
    EXPECT_TRUE(Snapshots(kSimSerial).empty());
}

// A store that cannot be written (here a file where its folder should be)
// leaves the dialog exactly as a READ without history does, shows no box,
// and says why in one quiet line.
TEST_F(DialogHistoryTest, AStoreThatCannotBeWrittenChangesNothingTheUserSees) {
    const std::string blocked = store_.Write("not-a-folder", "x");
    MemoryDialog::State shown[2];
    for (int withStore = 0; withStore < 2; ++withStore) {
        test::RunningSim sim;
        FakeHost host;
        DialogUnderTest d(host);
        if (withStore) d.layer.SetHistoryFolder(blocked);
        OpenAndRead(d, sim);
        shown[withStore] = d.dlg.state;
        EXPECT_TRUE(host.messages.empty());
        ASSERT_EQ(host.notes.size(), withStore ? 1u : 0u);
        if (withStore) {
            EXPECT_EQ(host.notes[0].rfind("zn84-duze: the unit's history was not kept: ", 0), 0u)
                << host.notes[0];
            EXPECT_EQ(host.notes[0].find('\n'), std::string::npos);
        }
        CloseCommPort();
    }
    EXPECT_TRUE(shown[0] == shown[1]);
}

}  // namespace
}  // namespace zn84
