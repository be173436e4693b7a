/*
 * Writes settings from a file to a unit in checked steps. LoadWriteSource reads and checks the
 * file and the --only selection. PlanFor compares them with the settings read from the unit to
 * make a ChangePlan, and PlanAndAsk prints that plan and asks for agreement. SendWrites and
 * UnitHoldsAll then write, store and verify. WriteFileToUnit runs these steps for restore and
 * apply, with an automatic backup of the unit's settings in between, and each step that fails
 * hands back the exit status the command ends with.
 */
#include "ctl/apply_command.h"

#include <cstdio>
#include <cstring>

#include "ctl/commands.h"
#include "ctl/history_record.h"
#include "ctl/session.h"
#include "platform/folders.h"
#include "platform/user_environment.h"
#include "settings/catalogue.h"
#include "settings/checked_writes.h"
#include "settings/settings_check.h"
#include "settings/unit_identity.h"

namespace zn84::cli {
namespace {

// Joins the keys with ", ": {"a", "b"} gives "a, b", and an empty list gives "none".
std::string KeyList(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& k : keys) text += (text.empty() ? "" : ", ") + k;
    return text.empty() ? "none" : text;
}

// A person can answer: standard input and standard error are a terminal.
bool AtTerminal() {
    return platform::StandardInputIsTerminal() && platform::StandardErrorIsTerminal();
}

}  // namespace

std::optional<WriteSource> LoadWriteSource(const std::string& path, bool whole,
                                           const PlanOptions& options, int& status) {
    // status starts as kBadInput, so every failure except an unreadable file reports that.
    status = kBadInput;
    std::string text;
    if (const std::string error = platform::ReadFileText(path, text); !error.empty()) {
        status = kFileError;
        Fail(kFileError, path + ": " + error);
        return std::nullopt;
    }
    WriteSource source;
    source.file = CheckSettingsSource(text, whole);
    // Each problem in the file is prefixed with the path; --only problems are added as they are,
    // and all of them are printed together before giving up.
    std::vector<std::string> problems = source.file.problems;
    for (std::string& p : problems) p = path + ": " + p;
    if (!options.only.empty()) {
        source.only = SelectKeys(options.only);
        problems.insert(problems.end(), source.only->problems.begin(), source.only->problems.end());
    }
    // Any problem at all, from the file or from --only, means nullopt and no write.
    if (problems.empty()) return source;
    for (const std::string& p : problems) std::fprintf(stderr, "zn84ctl: %s\n", p.c_str());
    std::fprintf(stderr, "zn84ctl: %s: nothing was sent\n", path.c_str());
    return std::nullopt;
}

ChangePlan PlanFor(Writer writer, const WriteSource& source, const MemoryDialog& unit,
                   const PlanOptions& options) {
    const UnitIdentity id = IdentityFromDialog(unit);
    const SettingValues held = ValuesFromDialog(unit);
    PlanRequest request;
    request.file = &source.file.values;
    request.unit = &held;
    request.fileSerial = source.file.serial;
    // The unit's serial is used only when its identity has exactly three parts; otherwise the plan
    // gets an empty string.
    request.unitSerial = id.parts.size() == 3 ? EscapedText(id.serial) : std::string();
    // Only apply plans as a profile; restore and write do not.
    request.profile = writer == Writer::kApply;
    request.withCalibration = options.withCalibration;
    // Without --only, request.only is left untouched.
    if (source.only) request.only = &source.only->keys;
    return MakeChangePlan(request);
}

PlanOutcome PlanAndAsk(Writer writer, const WriteSource& source, const MemoryDialog& unit,
                       const PlanOptions& options, bool store) {
    PlanOutcome out;
    out.plan = PlanFor(writer, source, unit, options);
    const ChangePlan& plan = out.plan;
    // Worked out again from the unit only for the other-unit message below.
    const std::string unitSerial = [&] {
        const UnitIdentity id = IdentityFromDialog(unit);
        return id.parts.size() == 3 ? EscapedText(id.serial) : std::string();
    }();

    const std::string text = FormatChangePlan(plan, writer == Writer::kWrite ? "given" : "file");
    // This is checked before the dry run, so even a --dry-run restore of another unit's file ends
    // with kBadInput unless --other-unit is given.
    if (writer == Writer::kRestore && plan.origin == FileOrigin::kOtherUnit && !options.otherUnit) {
        ClearProgress();
        std::fputs(text.c_str(), stderr);
        std::fprintf(stderr,
                     "zn84ctl: the file holds the settings of unit %s, not of this one (%s); give "
                     "--other-unit to restore it here, or use apply; nothing was written\n",
                     source.file.serial.c_str(),
                     unitSerial.empty() ? "no serial number" : unitSerial.c_str());
        out.stop = kBadInput;
        return out;
    }
    // A dry run prints the plan on standard output and asks nothing: kDifferent when anything
    // would change, kOk otherwise.
    if (options.dryRun) {
        std::fputs(text.c_str(), stdout);
        out.stop = plan.changed > 0 ? kDifferent : kOk;
        return out;
    }
    ClearProgress();
    std::fputs(text.c_str(), stderr);
    // An empty toWrite ends with kOk before any question is asked.
    if (plan.toWrite.empty()) {
        std::fprintf(stderr, "zn84ctl: nothing to write\n");
        out.stop = kOk;
        return out;
    }
    // A restore asks as it always has; apply and write only a person.
    if (writer == Writer::kRestore || AtTerminal()) {
        const bool agreed = Confirm(store ? "Write these settings to the unit and store them?"
                                          : "Write these settings to the unit?");
        // Declining sets stop to kOk. Agreeing, or not being asked at all (apply or write without
        // a terminal), leaves stop empty, so the caller goes on to write.
        if (!agreed) {
            std::fprintf(stderr, "zn84ctl: nothing was written\n");
            out.stop = kOk;
        }
    }
    return out;
}

bool SendWrites(MemoryDialog& dlg, const SettingValues& wanted, bool store,
                std::vector<std::string>& written) {
    WriteObserver observer;
    // key is null for the store command; index counts from 0, so the third of ten shows "writing 3
    // of 10".
    observer.before = [](const SettingKey* key, std::size_t index, std::size_t total) {
        Progress(key ? "writing " + std::to_string(index + 1) + " of " + std::to_string(total) +
                           ": " + std::string(key->key)
                     : "storing (" + std::string(kStoreSettings) + ")");
    };
    std::string failure;
    // Each reply overwrites failure, so after a stop it holds the judgement of the last reply, the
    // one that failed.
    observer.after = [&failure](std::string_view payload, const AcknowledgedReply& reply) {
        failure = JudgedReply(payload, reply);
    };
    const CheckedWrites result = WriteSettingsChecked(dlg, wanted, store, observer);
    written = result.written;
    if (result.complete) return true;
    // stoppedAt set means a setting's write failed; without it, the settings went out and the
    // store command failed.
    if (result.stoppedAt) {
        Fail(kNoAnswer, std::string(result.stoppedAt->key) + ": " + failure);
        std::fprintf(stderr, "zn84ctl: written before it (live, not stored): %s\n",
                     KeyList(written).c_str());
    } else {
        Fail(kNoAnswer, "storing: " + failure);
        std::fprintf(stderr, "zn84ctl: written but not stored: %s\n", KeyList(written).c_str());
    }
    return false;
}

bool UnitHoldsAll(const MemoryDialog& after, const SettingValues& wanted, const char* wantedWords) {
    const SettingValues unit = ValuesFromDialog(after);
    // Each differing key gives one line, e.g. "zn84ctl: KEY: the unit holds X, the file says Y".
    const auto differing = DifferingKeys(wanted, unit);
    for (const SettingKey* key : differing) {
        const std::string name(key->key);
        std::fprintf(stderr, "zn84ctl: %s: the unit holds %s, %s %s\n", name.c_str(),
                     SettingValueText(unit.at(name)).c_str(), wantedWords,
                     SettingValueText(wanted.at(name)).c_str());
    }
    return differing.empty();
}

namespace {

// What a restore and an apply say and record; everything else they share.
struct FileWriter {
    Writer writer;
    bool whole;               // the file must hold every setting
    history::Event event;     // the snapshots' event before and after
    const char* before;       // "this restore": what the safety copy precedes
    const char* notReadBack;  // printf form, the count of settings written
};

// The two writers differ only in whether the file must be whole, the event recorded, and their
// wording; restore's message says "all" settings.
constexpr FileWriter kRestoreWriter{
    Writer::kRestore, true, history::Event::kRestore, "this restore",
    "zn84ctl: all %zu settings were written and stored, but could not be read back\n"};
// A profile is written as a write is: its snapshots say "write".
constexpr FileWriter kApplyWriter{
    Writer::kApply, false, history::Event::kWrite, "this apply",
    "zn84ctl: %zu settings were written and stored, but could not be read back\n"};

int WriteFileToUnit(const FileWriter& how, const std::string& port, const std::string& argument,
                    bool noBackup, const PlanOptions& options) {
    int loadStatus = kOk;
    // An empty path means the argument could not be turned into a file, and loadStatus says why.
    const std::string path = SnapshotPathFor(argument, loadStatus);
    if (path.empty()) return loadStatus;
    const auto source = LoadWriteSource(path, how.whole, options, loadStatus);
    if (!source) return loadStatus;
    // The port is opened only after the file has passed every check, so a bad file never reaches
    // the unit.
    if (!OpenPort(port)) return kNoPort;

    // unitDlg holds what the unit held before writing; it feeds both the plan and the backup.
    MemoryDialog unitDlg;
    if (!ReadUnit(unitDlg)) return kNoAnswer;
    // store is true: restore and apply always store, and the question says so.
    const PlanOutcome planned = PlanAndAsk(how.writer, *source, unitDlg, options, true);
    // A stop of kOk (declined, or nothing to write) also returns here, because the test is on
    // presence, not on the value.
    if (planned.stop) return *planned.stop;
    // Every setting the plan writes, changed or not: a restore makes the
    // unit hold the file, an apply the profile's rows.
    const SettingValues& wanted = planned.plan.toWrite;
    // What the unit held goes into a file first, so that a wrong file is
    // undone with one command.
    std::string undo;
    if (!noBackup) {
        int status = kOk;
        // An empty path means the backup failed; nothing is written, and status carries the exit
        // status.
        const std::string saved = SaveAutomaticBackup(unitDlg, how.event, how.before, status);
        if (saved.empty()) return status;
        undo = "to put the earlier settings back: zn84ctl restore " + UndoReference(saved) +
               " --port " + port;
    }
    auto sayUndo = [&] {
        if (!undo.empty()) std::fprintf(stderr, "zn84ctl: %s\n", undo.c_str());
    };

    // A fresh dialog receives only the wanted values, visited in SettingKeys order.
    MemoryDialog dlg;
    for (const SettingKey& key : SettingKeys()) {
        if (const auto it = wanted.find(key.key); it != wanted.end())
            ValueToDialog(dlg, key, it->second);
    }
    std::vector<std::string> written;
    // Every failure after the backup repeats the undo line, so the earlier settings can be put
    // back.
    if (!SendWrites(dlg, wanted, true, written)) {
        sayUndo();
        return kNoAnswer;
    }
    MemoryDialog after;
    // When the read-back fails, the writes have gone out and been stored but are not verified;
    // notReadBack's %zu gets the count written.
    if (!ReadUnit(after)) {
        std::fprintf(stderr, how.notReadBack, written.size());
        sayUndo();
        return kNoAnswer;
    }
    // The after snapshot is recorded before the check below, so it shows what the unit really
    // holds even when verification fails; its status is what success returns.
    const int recorded = RecordSnapshot(after, how.event, "after");
    if (!UnitHoldsAll(after, wanted, "the file says")) {
        sayUndo();
        return kNotKept;
    }
    if (how.writer == Writer::kRestore) {
        std::printf("restored %zu settings to %s, stored and verified\n", written.size(),
                    UnitName(after).c_str());
        return recorded;
    }
    // The plural follows the count, e.g. one setting gives "applied 1 setting to ...", and a
    // held-back count is added when the plan has one.
    std::printf("applied %zu setting%s to %s, stored and verified", written.size(),
                written.size() == 1 ? "" : "s", UnitName(after).c_str());
    if (planned.plan.heldBack > 0) std::printf("; %zu held back", planned.plan.heldBack);
    std::printf("\n");
    return recorded;
}

}  // namespace

// Restore needs a whole file and records restore events.
int RestoreCommand(const std::string& port, const std::string& argument, bool noBackup,
                   const PlanOptions& options) {
    return WriteFileToUnit(kRestoreWriter, port, argument, noBackup, options);
}

// Apply takes a partial file and records its snapshots as writes.
int ApplyCommand(const std::string& port, const std::string& argument, bool noBackup,
                 const PlanOptions& options) {
    return WriteFileToUnit(kApplyWriter, port, argument, noBackup, options);
}

}  // namespace zn84::cli
