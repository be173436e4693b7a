// The units' history on the command line: the units known, one unit's
// snapshots with what changed, two snapshots compared, and the unit on the
// port against its own newest snapshot.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/history_record.h"
#include "ctl/session.h"
#include "history/store_names.h"
#include "settings/settings_check.h"
#include "settings/settings_file.h"

namespace zn84::cli {
namespace {

// The folder name used for units without a serial number maps back to an empty serial; any other
// argument is the serial itself.
std::string Serial(const std::string& argument) {
    return argument == history::kNoSerialFolder ? std::string() : argument;
}

// A snapshot with a stage shows as the event name followed by the stage in brackets; with no
// stage, only the name.
std::string What(const history::Snapshot& s) {
    std::string what(history::EventName(s.info.event));
    if (!s.info.stage.empty()) what += " (" + EscapedText(s.info.stage) + ")";
    return what;
}

// The first snapshot has nothing earlier to compare with, so it says so instead of listing
// changes; otherwise the changed keys are joined by ", ".
std::string Changes(const history::Snapshot& s) {
    if (s.first) return "first snapshot";
    if (s.changed.empty()) return "changed: nothing";
    std::string text = "changed: ";
    for (std::size_t i = 0; i < s.changed.size(); ++i)
        text += (i ? ", " : "") + std::string(s.changed[i]->key);
    return text;
}

int ListUnits() {
    const history::HistoryStore store = HistoryInUse();
    std::vector<history::UnitSummary> units;
    if (const std::string error = store.Units(units); !error.empty())
        return Fail(kFileError, error);
    // An empty history is not an error: a message on standard error names the root, and the exit
    // is kOk.
    if (units.empty()) {
        std::fprintf(stderr, "zn84ctl: no unit in the history yet (%s)\n", store.Root().c_str());
        return kOk;
    }
    // The serial column is at least 6 wide, the width of the "serial" heading, and grows to fit
    // the longest escaped serial so the columns line up.
    std::size_t width = 6;
    for (const auto& u : units) width = std::max(width, EscapedText(u.serial).size());
    std::printf("%-*s  %-8s  %-8s  %-29s  %s\n", static_cast<int>(width), "serial", "model",
                "firmware", "last seen", "snapshots");
    for (const auto& u : units) {
        std::printf("%-*s  %-8s  %-8s  %-29s  %zu\n", static_cast<int>(width),
                    EscapedText(u.serial).c_str(), EscapedText(u.model).c_str(),
                    EscapedText(u.firmware).c_str(), history::LocalTimeText(u.lastSeen).c_str(),
                    u.snapshots);
    }
    return kOk;
}

int ListSnapshots(const std::vector<history::Snapshot>& snapshots) {
    for (const history::Snapshot& s : snapshots) {
        // A snapshot that could not be read is listed by its name and its error instead of its
        // details, and the listing goes on.
        if (!s.error.empty()) {
            std::printf("%s  %s\n", EscapedText(s.name).c_str(), s.error.c_str());
            continue;
        }
        std::string by = history::ShownText(s.info.user) + "@" + history::ShownText(s.info.host) +
                         ", " + history::ShownText(s.info.program) + " " +
                         history::ShownText(s.info.version);
        // Two lines per snapshot: the time, what happened, who made it and an optional ": note",
        // then the changes indented below.
        std::printf("%s  %-17s %s%s%s\n    %s\n", history::LocalTimeText(s.info.time).c_str(),
                    What(s).c_str(), by.c_str(), s.info.note.empty() ? "" : ": ",
                    history::ShownText(s.info.note).c_str(), Changes(s).c_str());
    }
    return kOk;
}

const history::Snapshot* OneMatch(const std::vector<history::Snapshot>& snapshots,
                                  const std::string& serial, const std::string& time) {
    // Exactly one match is needed; none or several fail with kBadInput, and several ask for more
    // of the time.
    const auto found = history::MatchSnapshots(snapshots, time);
    if (found.size() == 1) return found[0];
    Fail(kBadInput, found.empty()
                        ? "no snapshot of " + EscapedText(serial) + " at " + EscapedText(time)
                        : std::to_string(found.size()) + " snapshots match " + EscapedText(time) +
                              "; give more of the time");
    return nullptr;
}

// For each key, a line such as "key: A x, B y"; a key missing from either side prints
// "(unreadable)".
void PrintPairs(const SettingValues& a, std::string_view aName, const SettingValues& b,
                std::string_view bName, const std::vector<const SettingKey*>& keys) {
    for (const SettingKey* key : keys) {
        const auto x = a.find(key->key);
        const auto y = b.find(key->key);
        std::printf("%s: %.*s %s, %.*s %s\n", std::string(key->key).c_str(),
                    static_cast<int>(aName.size()), aName.data(),
                    x == a.end() ? "(unreadable)" : SettingValueText(x->second).c_str(),
                    static_cast<int>(bName.size()), bName.data(),
                    y == b.end() ? "(unreadable)" : SettingValueText(y->second).c_str());
    }
}

}  // namespace

int HistoryCommand(const std::string& serial, const std::vector<std::string>& diff) {
    // Without a serial, the known units are listed instead.
    if (serial.empty()) return ListUnits();
    std::vector<history::Snapshot> snapshots;
    if (const std::string error = HistoryInUse().Snapshots(Serial(serial), snapshots);
        !error.empty()) {
        // A failure to read the snapshots counts as bad input.
        return Fail(kBadInput, error);
    }
    if (diff.empty()) return ListSnapshots(snapshots);
    // diff is read as two times; b is matched only once a has matched, so at most one failure
    // message is printed.
    const history::Snapshot* a = OneMatch(snapshots, serial, diff[0]);
    const history::Snapshot* b = a ? OneMatch(snapshots, serial, diff[1]) : nullptr;
    if (!a || !b) return kBadInput;
    // The exit is kDifferent when any key differs and kOk when the two snapshots hold the same
    // values.
    const auto keys = ChangedKeys(a->values, b->values);
    std::printf("A: %s %s\nB: %s %s\n", history::LocalTimeText(a->info.time).c_str(),
                What(*a).c_str(), history::LocalTimeText(b->info.time).c_str(), What(*b).c_str());
    PrintPairs(a->values, "A", b->values, "B", keys);
    return keys.empty() ? kOk : kDifferent;
}

int DiffLastCommand(const std::string& port) {
    // Checked before the port is opened, so nothing is read from the unit when there is no history
    // to compare with.
    if (!HistoryOn()) return Fail(kBadInput, "diff --last needs the history (not --no-history)");
    if (!OpenPort(port)) return kNoPort;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    // Nothing comes back when the unit has no snapshot yet.
    const auto against = CompareWithNewest(dlg);
    if (!against) {
        return Fail(kBadInput, "no snapshot of " + UnitName(dlg) + " in " + HistoryInUse().Root() +
                                   " to compare with");
    }
    // The snapshot compared with is named on standard error, so standard output holds only the
    // differing pairs.
    std::fprintf(stderr, "zn84ctl: against %s (%s)\n", SnapshotReference(against->newest).c_str(),
                 What(against->newest).c_str());
    // Snapshot values are printed first and the unit's second, for the changed keys only.
    PrintPairs(against->newest.values, "snapshot", ValuesFromDialog(dlg), "unit", against->changed);
    return against->changed.empty() ? kOk : kDifferent;
}

}  // namespace zn84::cli
