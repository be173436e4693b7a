#pragma once
// zn84ctl and the units' history: where the store is, recording what a READ
// gave, and finding a unit's snapshots again (SERIAL@TIME, its newest).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/unit_history.h"
#include "platform/local_time.h"
#include "settings/memory_dialog.h"
#include "settings/unit_backup.h"

namespace zn84::cli {

struct HistoryOptions {
    std::string folder;  // --history DIR; empty: ZN84_HISTORY or the default
    bool off = false;    // --no-history
    std::string note;    // --note TEXT, kept with every snapshot of this run
};
void SetHistoryOptions(HistoryOptions options);
bool HistoryOn();
history::HistoryStore HistoryInUse();
// The options again, for a zn84ctl this one starts (backup --all).
std::vector<std::string> HistoryArguments();

// Records `backup`, made at `time` from the READ in `dlg`: every value as
// the unit answered it, whether or not a restore could send it back.
history::Recorded RecordBackup(const MemoryDialog& dlg, const UnitBackup& backup,
                               const platform::LocalTime& time, history::Event event,
                               std::string_view stage = {});
// Records what `dlg` holds (a READ just made) now. A failure is said on
// standard error and gives kFileError, which the command ends with once
// its own work is done (the settings printed, the writes verified): a
// history that silently stops keeping snapshots would be found out only
// when one is needed. kOk when kept, and with --no-history.
int RecordSnapshot(const MemoryDialog& dlg, history::Event event, std::string_view stage = {});

// The unit in `dlg` against its own newest snapshot. Nothing when the unit
// has none, gave no serial number that can be read, or history is off.
struct AgainstNewest {
    history::Snapshot newest;
    std::vector<const SettingKey*> changed;
};
// Records a test run: `runComments` (the run as plans::TestRunComments
// gives it) before the settings `dlg` holds, as a snapshot of event test.
// kOk when kept (or with --no-history), else kFileError after a message.
int RecordTestRun(const MemoryDialog& dlg, const std::string& runComments);

// For a command whose purpose is a file (backup): a snapshot that could not
// be kept is a failure, said with `file`, the file that was written.
// kOk when it was kept (or history is off).
int HistoryFailure(const history::Recorded& recorded, const std::string& file);

std::optional<AgainstNewest> CompareWithNewest(const MemoryDialog& dlg);
// "the unit differs from its newest snapshot (TIME) in N settings: a, b"
std::string DifferenceLine(const AgainstNewest& against);

// A restore's FILE: a path as it is, or SERIAL@TIME for the unit's
// snapshot whose time starts with TIME. Empty, after a message and with
// `status` set, when no single snapshot matches.
std::string SnapshotPathFor(const std::string& argument, int& status);

// "SERIAL@TIME" naming `snapshot`, as restore takes it.
std::string SnapshotReference(const history::Snapshot& snapshot);
// What restore takes to put back the file an automatic backup saved: its
// SERIAL@TIME when it is a snapshot, else its path.
std::string UndoReference(const std::string& saved);

}  // namespace zn84::cli
