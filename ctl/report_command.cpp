// report: the service record a customer keeps, written from the unit's
// history alone, so it can be made again at any time and on any bench that
// shares the history.
#include "ctl/report_command.h"

#include <cstdio>

#include "ctl/history_record.h"
#include "ctl/session.h"
#include "history/store_names.h"
#include "plans/test_plan.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "settings/catalogue.h"
#include "settings/plain_text.h"
#include "settings/profile.h"
#include "settings/unit_identity.h"
#include "zn84/version.h"

namespace zn84::cli {

namespace {

// The maker line stamped on every page this file writes: the tool's name followed by the version
// macro.
std::string Maker() { return std::string("zn84ctl ") + ZN84_VERSION; }

// On failure the status is kFileError. The note that the old file is unchanged is added only with
// force, because without it Replace::kNever was asked and no old file was meant to be touched.
int WritePage(const std::string& path, const std::string& page, bool force) {
    const std::string error = platform::WriteFileAtomically(
        path, page, force ? platform::Replace::kAlways : platform::Replace::kNever);
    if (error.empty()) return kOk;
    return Fail(kFileError,
                path + ": " + error + (force ? " (the file that was there is unchanged)" : ""));
}

// Callers check for the target first, so a refused page costs no history load and, for the port
// command, no READ.
int Exists(const std::string& path) {
    return Fail(kBadInput, path + " exists; give --force to overwrite it");
}

// The run's profile where its run found it: beside the plan, which names
// it relative to itself.
void ReadProfile(const plans::TestRun& run, pages::ServiceRecord& record) {
    // A run that names no profile leaves both profile and profileProblem empty.
    if (run.profile.empty()) return;
    std::string text;
    if (const std::string error =
            platform::ReadFileText(plans::ProfilePath(run.plan, run.profile), text);
        !error.empty()) {
        // A profile that cannot be read does not stop the record. The reason goes onto the page,
        // and the rest of the record is still written.
        record.profileProblem = "the profile " + run.profile + " cannot be read now: " + error;
        return;
    }
    SettingsSource source = CheckSettingsSource(text, false);
    // Only the first problem is quoted on the page, however many the check found.
    if (!source.problems.empty()) {
        record.profileProblem =
            "the profile " + run.profile + " is not a profile now: " + source.problems.front();
        return;
    }
    record.profile = std::move(source.values);
}

// An empty serial is shown by the folder name history uses for units without one, so messages name
// a folder the user can find.
std::string Shown(const std::string& serial) {
    return serial.empty() ? std::string(history::kNoSerialFolder) : EscapedText(serial);
}

// Filled by LoadUnit and kept by the caller, so ReportAllCommand can fill a batch row from
// whatever was loaded even when writing the page failed.
struct Loaded {
    std::vector<history::Snapshot> snapshots;
    std::optional<plans::RecordedRun> run;
};

// The unit's history, or a status after a message.
int LoadUnit(const std::string& serial, Loaded& loaded) {
    const history::HistoryStore store = HistoryInUse();
    if (!platform::FileExists(store.UnitFolder(serial))) {
        return Fail(kBadInput, "unit " + Shown(serial) + " has no history in " + store.Root() +
                                   " (zn84ctl history lists the units known)");
    }
    if (const std::string error = store.Snapshots(serial, loaded.snapshots); !error.empty())
        return Fail(kFileError, error);
    if (loaded.snapshots.empty()) {
        return Fail(kBadInput,
                    "unit " + Shown(serial) + " has no snapshot in " + store.UnitFolder(serial));
    }
    // Empty when no snapshot holds a test run; the page and the summary then say the unit was
    // never tested.
    loaded.run = plans::LastTestRun(loaded.snapshots);
    return kOk;
}

std::string RecordPage(const Loaded& loaded, const ReadNow* now) {
    pages::ServiceRecord record;
    record.history = loaded.snapshots;
    if (loaded.run) {
        record.run = loaded.run->run;
        ReadProfile(loaded.run->run, record);
    }
    // Totals come only with a READ made just now (report --port), because no snapshot keeps them.
    if (now) {
        record.totals = now->totals;
        record.totalsSource = "read from the unit on " + now->port + " as this record was written";
    }
    record.maker = Maker();
    // The written time is taken now, so two records made from the same history differ in this
    // stamp.
    record.written = history::NowTime();
    return pages::ServiceRecordPage(record);
}

// Writes the record; `loaded` keeps what it was made of.
int WriteRecord(const std::string& argument, const std::string& path, bool force,
                const ReadNow* now, Loaded& loaded) {
    // Checked before anything is loaded. WritePage also refuses an existing file without force, so
    // a file that appears in between is still not replaced.
    if (!force && platform::FileExists(path)) return Exists(path);
    // As history takes it: "no-serial" for the units that gave none.
    const std::string serial = argument == history::kNoSerialFolder ? std::string() : argument;
    // On failure, loaded may already hold the snapshots read before the failure.
    if (const int status = LoadUnit(serial, loaded)) return status;
    if (const int status = WritePage(path, RecordPage(loaded, now), force)) return status;
    std::printf("wrote the service record of unit %s (%zu snapshots, %s) into %s\n",
                EscapedText(argument).c_str(), loaded.snapshots.size(),
                loaded.run ? (loaded.run->run.passed ? "last test PASS" : "last test FAIL")
                           : "never tested",
                path.c_str());
    return kOk;
}

}  // namespace

ReadNow ReadNowOf(const MemoryDialog& dlg, const std::string& port) {
    ReadNow now;
    now.port = port;
    // One entry per kTotals row, in that order, each the trimmed text of its edit box in the
    // dialog.
    for (const TotalRecord& total : kTotals)
        now.totals.push_back({std::string(total.key), std::string(Trim(dlg.Text(total.editId)))});
    return now;
}

int WriteServiceRecord(const std::string& serial, const std::string& path, bool force,
                       const ReadNow* now) {
    Loaded loaded;
    return WriteRecord(serial, path, force, now, loaded);
}

int WriteBatchSummary(const std::string& path, std::span<const pages::BatchRow> rows, bool force) {
    if (!force && platform::FileExists(path)) return Exists(path);
    return WritePage(
        path, pages::BatchSummaryPage("Bench summary", rows, history::NowTime(), Maker()), force);
}

int ReportCommand(const std::string& serial, const std::string& out, bool force) {
    if (!HistoryOn()) return Fail(kBadInput, "report is made from the history (not --no-history)");
    return WriteServiceRecord(serial, out, force);
}

int ReportPortCommand(const std::string& port, const std::string& out, bool force) {
    if (!HistoryOn()) return Fail(kBadInput, "report is made from the history (not --no-history)");
    // Before the unit is asked anything: a page that could not be written
    // should not cost a READ.
    if (!force && platform::FileExists(out)) return Exists(out);
    if (!OpenPort(port)) return kNoPort;
    MemoryDialog dlg;
    // ReadUnit and OpenPort have already written their reason; only the status is returned here.
    if (!ReadUnit(dlg)) return kNoAnswer;
    const UnitIdentity id = IdentityFromDialog(dlg);
    // Units without a serial number share one folder in the history: their
    // record would mix them.
    if (!history::ReadableSerial(id.serial)) {
        return Fail(kBadInput, "the unit on " + port + " (" + EscapedText(id.line) +
                                   ") gives no serial number a record can be kept by");
    }
    // The READ is kept as a snapshot before the record is made, so the record includes it. If it
    // cannot be kept, no record is written.
    if (const int status = RecordSnapshot(dlg, history::Event::kRead)) return status;
    const ReadNow now = ReadNowOf(dlg, port);
    return WriteServiceRecord(id.serial, out, force, &now);
}

int ReportAllCommand(const std::string& folder, bool force) {
    if (!HistoryOn()) return Fail(kBadInput, "report is made from the history (not --no-history)");
    const history::HistoryStore store = HistoryInUse();
    std::vector<history::UnitSummary> units;
    if (const std::string error = store.Units(units); !error.empty())
        return Fail(kFileError, error);
    // An empty history is kBadInput, not an empty index.
    if (units.empty()) return Fail(kBadInput, "no unit in the history " + store.Root());
    if (const std::string error = platform::MakeFolders(folder); !error.empty())
        return Fail(kFileError, folder + ": " + error);
    int worst = kOk;
    std::vector<pages::BatchRow> rows;
    // A unit that fails does not stop the loop. worst keeps the highest-ranked status
    // (WorseStatus), and the unit still gets a row.
    for (const history::UnitSummary& unit : units) {
        // Named after the unit's history folder, not its serial, so units without a serial get a
        // file name too.
        const std::string name = unit.folder + ".html";
        Loaded loaded;
        const int status =
            WriteRecord(unit.serial.empty() ? std::string(history::kNoSerialFolder) : unit.serial,
                        platform::JoinPath(folder, name), force, nullptr, loaded);
        worst = WorseStatus(worst, status);
        pages::BatchRow row;
        row.serial = unit.serial;
        // An empty recordFile marks a row whose page was not written this time, for example an
        // existing file without force.
        row.recordFile = status == kOk ? name : std::string();
        if (loaded.run) {
            const plans::TestRun& run = loaded.run->run;
            row.port = run.port;
            row.result = run.passed ? "PASS" : "FAIL";
            // The step's title is shown, or its name when the title is empty.
            if (const plans::StepOutcome* failed = run.FirstFailure())
                row.firstFailure = failed->title.empty() ? failed->name : failed->title;
        } else {
            // With no run loaded, "not tested" is used only when the page was written; otherwise
            // "no record".
            row.result = status == kOk ? "not tested" : "no record";
        }
        rows.push_back(std::move(row));
    }
    const std::string index = platform::JoinPath(folder, "index.html");
    // The index is held to the same force rule as the records, and its status joins the worst.
    worst = WorseStatus(worst, WriteBatchSummary(index, rows, force));
    std::printf("wrote %zu service records and %s\n", units.size(), index.c_str());
    return worst;
}

}  // namespace zn84::cli
