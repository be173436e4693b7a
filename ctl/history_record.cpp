/*
 * Keeps this run's history options in one file-scope HistoryOptions, and builds from them the
 * store that every later function here uses, so SetHistoryOptions has to run before any of them.
 * Recording builds a SnapshotInfo from a READ already held in a MemoryDialog, adds the run's note,
 * and passes it with the backup text to HistoryStore::Record. A failure is reported through Fail
 * with kFileError. Lookup goes the other way: CompareWithNewest and the SERIAL@TIME functions ask
 * the same store for a unit's snapshots and match them by the local-time text that
 * SnapshotReference also writes.
 */
#include "ctl/history_record.h"

#include <cstdio>
#include <utility>

#include "ctl/session.h"
#include "history/store_names.h"
#include "platform/atomic_file.h"
#include "settings/settings_check.h"
#include "settings/settings_file.h"
#include "settings/unit_identity.h"
#include "zn84/version.h"

namespace zn84::cli {
namespace {

// Filled by SetHistoryOptions from main before a command runs. With its default members (empty
// folder, off false, empty note), history is on and kept in the default folder.
HistoryOptions g_options;

// Joins the keys' names with ", " between them, so keys a and b give "a, b" and an empty list
// gives an empty string. The separator is chosen by whether text is still empty.
std::string KeyNames(const std::vector<const SettingKey*>& keys) {
    std::string text;
    for (const SettingKey* key : keys) text += (text.empty() ? "" : ", ") + std::string(key->key);
    return text;
}

}  // namespace

void SetHistoryOptions(HistoryOptions options) { g_options = std::move(options); }

bool HistoryOn() { return !g_options.off; }

// An empty folder falls back to history::DefaultHistoryFolder(). A new HistoryStore is built on
// each call, so it always follows the options as last set.
history::HistoryStore HistoryInUse() {
    return history::HistoryStore(g_options.folder.empty() ? history::DefaultHistoryFolder()
                                                          : g_options.folder);
}

// With --no-history only that flag is passed on, and the folder and note are dropped. Otherwise
// each non-empty option becomes a flag and its value, so folder h and note x give --history h
// --note x.
std::vector<std::string> HistoryArguments() {
    if (g_options.off) return {"--no-history"};
    std::vector<std::string> args;
    if (!g_options.folder.empty()) args.insert(args.end(), {"--history", g_options.folder});
    if (!g_options.note.empty()) args.insert(args.end(), {"--note", g_options.note});
    return args;
}

namespace {

// The header of a snapshot of the unit READ into `dlg`.
history::SnapshotInfo InfoFor(const MemoryDialog& dlg, const platform::LocalTime& time,
                              history::Event event, std::string_view stage) {
    // The tool name and ZN84_VERSION mark what wrote the snapshot. Then come the time, the stage
    // and the run's note, and after them the model and firmware that IdentityFromDialog reads from
    // dlg.
    history::SnapshotInfo info = history::NewSnapshotInfo(event, "zn84ctl", ZN84_VERSION);
    info.time = history::FromLocalTime(time);
    info.stage = stage;
    info.note = g_options.note;
    const UnitIdentity id = IdentityFromDialog(dlg);
    info.model = id.model;
    info.firmware = id.firmware;
    // A serial that ReadableSerial rejects is not copied, so the snapshot carries no serial of its
    // own.
    if (history::ReadableSerial(id.serial)) info.serial = id.serial;
    return info;
}

}  // namespace

history::Recorded RecordBackup(const MemoryDialog& dlg, const UnitBackup& backup,
                               const platform::LocalTime& time, history::Event event,
                               std::string_view stage) {
    // Does not check HistoryOn itself; RecordSnapshot does that before it calls here.
    return HistoryInUse().Record(InfoFor(dlg, time, event, stage), backup.text);
}

int RecordSnapshot(const MemoryDialog& dlg, history::Event event, std::string_view stage) {
    // With history off, nothing is read or written and the caller carries on as if the snapshot
    // were kept.
    if (!HistoryOn()) return kOk;
    // One time stamps both the backup text and the snapshot header, so the two agree.
    const platform::LocalTime now = platform::NowLocalTime();
    const history::Recorded r = RecordBackup(dlg, BackupOfUnit(dlg, now), now, event, stage);
    // An empty path means Record kept nothing. Its error is then reported and kFileError returned,
    // which the command gives as its status once its own work is done.
    if (!r.path.empty()) return kOk;
    return Fail(kFileError, "not kept in the unit's history: " + r.error +
                                " (the command itself went through; --no-history goes without)");
}

int RecordTestRun(const MemoryDialog& dlg, const std::string& runComments) {
    if (!HistoryOn()) return kOk;
    const platform::LocalTime now = platform::NowLocalTime();
    // The run's comments come first and the unit's settings after them, in one text, recorded
    // under event kTest with no stage.
    const history::Recorded r = HistoryInUse().Record(InfoFor(dlg, now, history::Event::kTest, {}),
                                                      runComments + BackupOfUnit(dlg, now).text);
    if (!r.path.empty()) return kOk;
    return Fail(kFileError, "the test run is not kept in the unit's history: " + r.error +
                                " (--no-history goes without)");
}

int HistoryFailure(const history::Recorded& recorded, const std::string& file) {
    // Judges by the error text alone, whereas RecordSnapshot and RecordTestRun judge by the path.
    if (recorded.error.empty()) return kOk;
    return Fail(kFileError, file + " was written, but not the unit's history: " + recorded.error +
                                " (--no-history goes without)");
}

std::optional<AgainstNewest> CompareWithNewest(const MemoryDialog& dlg) {
    if (!HistoryOn()) return std::nullopt;
    const std::string serial = IdentityFromDialog(dlg).serial;
    // Units without a serial number share one folder: its newest snapshot
    // may be another unit's, so there is nothing to compare with.
    if (!history::ReadableSerial(serial)) return std::nullopt;
    // Newest gives nothing for a unit with no snapshots, and the result is then empty.
    auto newest = HistoryInUse().Newest(serial);
    if (!newest) return std::nullopt;
    AgainstNewest against;
    // The changed keys are computed from newest->values before newest is moved into the result,
    // because the move would leave nothing to compare.
    against.changed = ChangedKeys(newest->values, ValuesFromDialog(dlg));
    against.newest = std::move(*newest);
    return against;
}

std::string DifferenceLine(const AgainstNewest& against) {
    // For example, changed keys a and b give "... in 2 settings: a, b", and a single key a gives
    // "... in 1 setting: a".
    const std::string when = history::LocalTimeText(against.newest.info.time);
    if (against.changed.empty())
        return "the unit holds what its newest snapshot (" + when + ") holds";
    const std::size_t n = against.changed.size();
    return "the unit differs from its newest snapshot (" + when + ") in " + std::to_string(n) +
           (n == 1 ? " setting: " : " settings: ") + KeyNames(against.changed);
}

std::string SnapshotPathFor(const std::string& argument, int& status) {
    // Reset first, so the caller can test status whether or not a path comes back.
    status = kOk;
    // The last "@" splits the serial from the time, so a serial that contains "@" keeps everything
    // up to the last one.
    const auto at = argument.rfind('@');
    // A path is a path, even one with "@" in it.
    if (at == std::string::npos || platform::FileExists(argument) ||
        argument.find_first_of("/\\") < at) {
        // The text is taken as a path when it has no "@", when it names an existing file, or when
        // a slash or backslash comes before the last "@". So dir/a@b stays a path, while a@b is a
        // reference unless a file of that name exists.
        return argument;
    }
    const std::string serial = argument.substr(0, at);
    const std::string time = argument.substr(at + 1);
    std::vector<history::Snapshot> snapshots;
    const history::HistoryStore store = HistoryInUse();
    // The kNoSerialFolder name stands for the units without a serial, and the store is asked for
    // them under an empty serial.
    if (const std::string error =
            store.Snapshots(serial == history::kNoSerialFolder ? "" : serial, snapshots);
        !error.empty()) {
        // A store that cannot list the snapshots is reported as bad input, together with the
        // store's own error.
        status = kBadInput;
        Fail(kBadInput, EscapedText(argument) + ": " + error);
        return {};
    }
    const auto found = history::MatchSnapshots(snapshots, time);
    // Exactly one snapshot whose time matches gives its path. None, or several, give an empty
    // string with status kBadInput and a message saying which of the two it was.
    if (found.size() == 1) return found[0]->path;
    status = kBadInput;
    if (found.empty()) {
        Fail(kBadInput, EscapedText(argument) + ": no snapshot of " + EscapedText(serial) +
                            " at that time (zn84ctl history " + EscapedText(serial) +
                            " lists them)");
    } else {
        // The first match's reference is shown as an example of a longer time to type.
        Fail(kBadInput, EscapedText(argument) + ": " + std::to_string(found.size()) +
                            " snapshots match; give more of the time, e.g. " +
                            SnapshotReference(*found[0]));
    }
    return {};
}

std::string SnapshotReference(const history::Snapshot& snapshot) {
    // A snapshot without a serial is named by kNoSerialFolder, the name that SnapshotPathFor maps
    // back to an empty serial.
    const std::string serial =
        snapshot.info.serial.empty() ? std::string(history::kNoSerialFolder) : snapshot.info.serial;
    return EscapedText(serial) + "@" + history::LocalTimeText(snapshot.info.time);
}

std::string UndoReference(const std::string& saved) {
    const history::Snapshot snapshot = history::LoadSnapshot(saved);
    // A file that does not load as a snapshot, or that has no serial, is named by its path.
    if (!snapshot.error.empty() || snapshot.info.serial.empty()) return saved;
    // Only when the reference finds exactly this file again.
    const std::string reference = SnapshotReference(snapshot);
    std::vector<history::Snapshot> all;
    // all starts empty and the store's error is not looked at, so a store that lists nothing gives
    // no match and the path is returned.
    HistoryInUse().Snapshots(snapshot.info.serial, all);
    // The reference is given only when its full time text matches this one snapshot. If two of the
    // unit's snapshots shared that text, restore SERIAL@TIME would be ambiguous.
    return history::MatchSnapshots(all, history::LocalTimeText(snapshot.info.time)).size() == 1
               ? reference
               : saved;
}

}  // namespace zn84::cli
