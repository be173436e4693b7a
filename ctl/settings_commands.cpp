// The commands that read and write the settings: info, read, backup, diff,
// restore, write. The in-memory dialog carries the values; the core's READ
// and writes do the talking.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

#include "ctl/apply_command.h"
#include "ctl/commands.h"
#include "ctl/history_record.h"
#include "ctl/session.h"
#include "link/comm_port.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/local_time.h"
#include "res/dialog_template.h"
#include "settings/catalogue.h"
#include "settings/checked_writes.h"
#include "settings/plain_text.h"
#include "settings/settings_check.h"
#include "settings/settings_checksum.h"
#include "settings/settings_file.h"
#include "settings/store_commands.h"
#include "settings/unit_backup.h"
#include "settings/unit_identity.h"

namespace zn84::cli {
namespace {

// Reads and checks a settings file completely: its syntax, its keys, and
// every value as the write would check it. Problems go to standard error.
std::optional<SettingValues> LoadSettingsFile(const std::string& path, bool sends, int& status) {
    // Preset to kBadInput, so a file with problems returns that. Only a file that cannot be read
    // is kFileError.
    status = kBadInput;
    std::string text;
    if (const std::string error = platform::ReadFileText(path, text); !error.empty()) {
        status = kFileError;
        Fail(kFileError, path + ": " + error);
        return std::nullopt;
    }
    ParsedSettings parsed = CheckSettingsText(text);
    // Values are returned only when there are no problems at all; one bad line rejects the whole
    // file.
    if (parsed.problems.empty()) return std::move(parsed.values);
    for (const std::string& p : parsed.problems)
        std::fprintf(stderr, "zn84ctl: %s: %s\n", path.c_str(), p.c_str());
    // For commands that would send, a closing line says nothing reached the unit.
    if (sends) std::fprintf(stderr, "zn84ctl: %s: nothing was sent\n", path.c_str());
    return std::nullopt;
}

void PrintDifferences(std::FILE* out, const SettingValues& file, const SettingValues& unit,
                      const std::vector<const SettingKey*>& keys) {
    // Every key must be in both maps, as at() throws otherwise. Each key prints like
    // "idling_speed_rpm: file 3000, unit 2800".
    for (const SettingKey* key : keys) {
        const std::string name(key->key);
        std::fprintf(out, "%s: file %s, unit %s\n", name.c_str(),
                     SettingValueText(file.at(name)).c_str(),
                     SettingValueText(unit.at(name)).c_str());
    }
}

nlohmann::ordered_json JsonValue(const SettingValue& value, bool list) {
    auto item = [](const std::string& text) -> nlohmann::ordered_json {
        // Text that UnitNumber reads as a number becomes a JSON number; anything else stays a
        // string.
        if (const auto n = UnitNumber(text)) return *n;
        // Reply bytes as the dialog shows them, one byte one character, so
        // that any byte the unit sends makes valid JSON.
        return Utf8FromLatin1(text);
    };
    // A single value takes its first item, or the empty string when there is none.
    if (!list) return item(value.items.empty() ? std::string() : value.items[0]);
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const std::string& text : value.items) array.push_back(item(text));
    return array;
}

// "key = value" as the command line splits it ("idling_speed_rpm", "=",
// "3000", or a list over several words) put back together: a new
// assignment starts where the one before has its value and no open list.
std::vector<std::string> JoinedAssignments(const std::vector<std::string>& words) {
    std::vector<std::string> joined;
    // An assignment is complete when it has an '=' with a value after it and equal counts of '['
    // and ']'.
    auto complete = [](const std::string& text) {
        const auto eq = text.find('=');
        if (eq == std::string::npos || Trim(text.substr(eq + 1)).empty()) return false;
        return std::count(text.begin(), text.end(), '[') ==
               std::count(text.begin(), text.end(), ']');
    };
    for (const std::string& word : words) {
        // For example, the words "idling_speed_rpm", "=", "3000" and "x=5" give "idling_speed_rpm
        // = 3000" and "x=5". "=" and "3000" join because the text before them is not yet complete.
        // A word starting with "=" or "," always joins the one before.
        if (joined.empty() ||
            (complete(joined.back()) && !word.starts_with("=") && !word.starts_with(","))) {
            joined.push_back(word);
        } else {
            joined.back() += " " + word;
        }
    }
    return joined;
}

int Opened(const std::string& port) { return OpenPort(port) ? kOk : kNoPort; }

}  // namespace

int InfoCommand(const std::string& port) {
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    const UnitIdentity unit = IdentityFromDialog(dlg);
    std::printf("identification: %s\n", EscapedText(Trim(unit.line)).c_str());
    // Model, firmware and serial are printed only when the identification line split into exactly
    // three parts.
    if (unit.parts.size() == 3) {
        std::printf("model: %s\nfirmware: %s\nserial: %s\n", EscapedText(unit.model).c_str(),
                    EscapedText(unit.firmware).c_str(), EscapedText(unit.serial).c_str());
    }
    // The interface as the radio buttons show it: the code the write would send.
    const std::string code = ValueFromDialog(dlg, *FindSettingKey("comm_interface")).items[0];
    std::printf("interface: %s\n", InterfaceShownText(code).c_str());
    for (const TotalRecord& total : kTotals)
        std::printf("%.*s: %s\n", static_cast<int>(total.key.size()), total.key.data(),
                    std::string(Trim(dlg.Text(total.editId))).c_str());
    // What a service record prints, so the unit can be held to it later.
    std::printf("settings checksum: %s\n",
                ChecksumText(SettingsChecksum(ValuesFromDialog(dlg))).c_str());
    // Info only compares with the newest snapshot; it records none.
    if (HistoryOn()) {
        const auto against = CompareWithNewest(dlg);
        std::printf("history: %s\n",
                    against ? DifferenceLine(*against).c_str() : "no snapshot of this unit yet");
    }
    return kOk;
}

int ReadCommand(const std::string& port, bool json) {
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    // Standard output is the settings (scripts keep it as a file): the
    // history's word goes to standard error, and only when there is news.
    if (const auto against = CompareWithNewest(dlg); against && !against->changed.empty())
        std::fprintf(stderr, "zn84ctl: %s\n", DifferenceLine(*against).c_str());
    // A history failure becomes the exit status, but the settings are printed all the same.
    const int recorded = RecordSnapshot(dlg, history::Event::kRead);
    const SettingValues values = ValuesFromDialog(dlg);
    if (json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // ordered_json keeps catalogue order. Table keys become arrays, all others single values.
        for (const SettingKey& key : SettingKeys()) {
            object[std::string(key.key)] =
                JsonValue(values.at(std::string(key.key)), key.kind == KeyKind::kTable);
        }
        std::printf("%s\n", object.dump(2).c_str());
    } else {
        std::fputs(FormatSettingsText(values, {}).c_str(), stdout);
    }
    return recorded;
}

int BackupCommand(const std::string& port, const std::string& file, bool force) {
    // Refused before the port is opened, so an existing file costs no READ.
    if (!force && platform::FileExists(file)) {
        return Fail(kBadInput, file + " exists; give --force to overwrite it");
    }
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    const platform::LocalTime now = platform::NowLocalTime();
    const UnitBackup backup = BackupOfUnit(dlg, now);
    // The history keeps the same text even when FILE cannot be written; a
    // backup is about files, so a snapshot that could not be kept fails the
    // command too.
    const history::Recorded recorded =
        HistoryOn() ? RecordBackup(dlg, backup, now, history::Event::kBackup) : history::Recorded{};
    const std::string error = platform::WriteFileAtomically(
        file, backup.text, force ? platform::Replace::kAlways : platform::Replace::kNever);
    if (!error.empty()) {
        Fail(kFileError,
             file + ": " + error + (force ? " (the file that was there is unchanged)" : ""));
        if (!recorded.error.empty())
            std::fprintf(stderr, "zn84ctl: nor in the unit's history: %s\n",
                         recorded.error.c_str());
        // Where the settings ended up decides the fallback: the history path when the snapshot was
        // kept, otherwise the backup text itself on standard output.
        if (!recorded.path.empty()) {
            std::fprintf(stderr, "zn84ctl: what the unit holds is kept in %s\n",
                         recorded.path.c_str());
        } else {
            // Kept nowhere: the settings read go to standard output rather
            // than be lost.
            std::fputs(backup.text.c_str(), stdout);
        }
        return kFileError;
    }
    std::printf("backed up %s to %s\n", UnitName(dlg).c_str(), file.c_str());
    TellUnrestorable(backup, file);
    // For example, a clean file with unrestorable values and a history failure gives the worse of
    // kUnrestorable and that failure, by WorseStatus.
    return WorseStatus(backup.unrestorable.empty() ? kOk : kUnrestorable,
                       HistoryFailure(recorded, file));
}

int BackupIntoCommand(const std::string& port, const std::string& folder) {
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    const platform::LocalTime now = platform::NowLocalTime();
    const UnitBackup backup = BackupOfUnit(dlg, now);
    // No existence check here: SaveNewBackup picks the path it reports in saved.path.
    const SavedBackup saved =
        SaveNewBackup(folder, BackupFileStem(IdentityFromDialog(dlg).serial, now), backup.text);
    // The snapshot is attempted even when the folder save fails; that failure then returns before
    // any history failure is weighed.
    const history::Recorded recorded =
        HistoryOn() ? RecordBackup(dlg, backup, now, history::Event::kBackup) : history::Recorded{};
    if (!saved.error.empty()) return Fail(kFileError, saved.path + ": " + saved.error);
    std::printf("backed up %s to %s\n", UnitName(dlg).c_str(), saved.path.c_str());
    TellUnrestorable(backup, saved.path);
    return WorseStatus(backup.unrestorable.empty() ? kOk : kUnrestorable,
                       HistoryFailure(recorded, saved.path));
}

int DiffCommand(const std::string& port, const std::string& file) {
    // The file is fully loaded and checked before the port is opened, so a bad file costs no READ.
    int loadStatus = kOk;
    const auto fileValues = LoadSettingsFile(file, false, loadStatus);
    if (!fileValues) return loadStatus;
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    const SettingValues unit = ValuesFromDialog(dlg);
    const auto keys = DifferingKeys(*fileValues, unit);
    PrintDifferences(stdout, *fileValues, unit, keys);
    // kDifferent on any differing key, so scripts can test the exit status alone.
    return keys.empty() ? kOk : kDifferent;
}

int DiffChecksumCommand(const std::string& port, const std::string& checksum) {
    // Parsed before the port is opened, so a malformed checksum is rejected without talking to the
    // unit.
    const auto wanted = ParseChecksumText(checksum);
    if (!wanted) {
        return Fail(kBadInput, "--checksum: \"" + EscapedText(checksum) +
                                   "\" is no settings checksum (16 hex digits, as a service "
                                   "record prints it: 1a2b-3c4d-5e6f-7a8b)");
    }
    if (const int status = Opened(port)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    const std::uint64_t held = SettingsChecksum(ValuesFromDialog(dlg));
    std::printf("settings checksum: %s (%s %s)\n", ChecksumText(held).c_str(),
                held == *wanted ? "the same as" : "differs from", ChecksumText(*wanted).c_str());
    return held == *wanted ? kOk : kDifferent;
}

int WriteCommand(const std::string& port, const std::vector<std::string>& words, bool store,
                 const PlanOptions& options) {
    SettingValues wanted;
    std::vector<std::string> problems;
    for (const std::string& a : JoinedAssignments(words)) {
        const std::string shown = EscapedText(a);
        ParsedSettings parsed = ParseSettingAssignment(a, shown);
        for (auto& p : parsed.problems) problems.push_back(std::move(p));
        for (auto& [k, v] : parsed.values) {
            // A key given twice is a problem even when both values are the same; the first value
            // is kept.
            if (!wanted.emplace(k, v).second)
                problems.push_back(shown + ": " + k + " is given twice");
        }
    }
    for (const std::string& p : WriteProblems(wanted)) problems.push_back(p);
    // Every problem is collected and shown before the port is opened, so nothing is sent unless
    // the whole command line is valid.
    if (!problems.empty()) {
        for (const std::string& p : problems) std::fprintf(stderr, "zn84ctl: %s\n", p.c_str());
        std::fprintf(stderr, "zn84ctl: nothing was sent\n");
        return kBadInput;
    }

    if (const int status = Opened(port)) return status;
    MemoryDialog unitDlg;
    // The unit's current settings, read for PlanAndAsk to plan against; that step may stop the
    // command with its own status.
    if (!ReadUnit(unitDlg)) return kNoAnswer;
    WriteSource source;
    source.file.values = wanted;
    if (const PlanOutcome planned = PlanAndAsk(Writer::kWrite, source, unitDlg, options, store);
        planned.stop) {
        return *planned.stop;
    }
    // A fresh dialog holding only the wanted values is what SendWrites works from.
    MemoryDialog dlg;
    for (const auto& [k, v] : wanted) ValueToDialog(dlg, *FindSettingKey(k), v);
    std::vector<std::string> written;
    if (!SendWrites(dlg, wanted, store, written)) return kNoAnswer;

    // Read again, so the check is against what the unit holds now, not what was sent.
    MemoryDialog after;
    if (!ReadUnit(after)) return kNoAnswer;
    // The snapshot is taken before verifying, so the history keeps what the unit holds even when
    // the command ends in kNotKept.
    const int recorded = RecordSnapshot(after, history::Event::kWrite, "after");
    if (!UnitHoldsAll(after, wanted, "not")) return kNotKept;
    if (store) {
        std::printf("wrote %zu settings to %s, stored and verified\n", written.size(),
                    UnitName(after).c_str());
    } else {
        std::printf(
            "wrote %zu settings to %s and verified; they are live but not stored (--store keeps "
            "them)\n",
            written.size(), UnitName(after).c_str());
    }
    // When everything was held, the history's status is the exit status.
    return recorded;
}

}  // namespace zn84::cli
