#include "ctl/session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <utility>

#include "ctl/history_record.h"
#include "ctl/open_failure_advice.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "platform/atomic_file.h"
#include "platform/user_environment.h"
#include "res/dialog_template.h"
#include "settings/catalogue.h"
#include "settings/read_settings.h"
#include "settings/settings_check.h"
#include "settings/settings_file.h"

namespace zn84::cli {
namespace {

std::vector<std::string> g_messages;
bool g_yes = false;
bool g_quiet = false;
bool g_progressShown = false;

// A message box's text has a short first line and advice below it; on a
// terminal it reads better as one line, its parts apart by "; ".
std::string OneLine(std::string_view text) {
    std::string line;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view part = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\r')) part.remove_suffix(1);
        if (part.empty()) continue;
        if (!line.empty()) line += "; ";
        line += part;
    }
    return line;
}

}  // namespace

void StartSession(bool yes) {
    g_yes = yes;
    SetAppMessageHandler([](std::string_view text) { g_messages.push_back(OneLine(text)); });
    SetAppConfirmHandler([](std::string_view question) { return Confirm(question); });
}

std::vector<std::string> TakeMessages() { return std::exchange(g_messages, {}); }
bool HaveMessages() { return !g_messages.empty(); }

int Fail(int status, std::string_view what) {
    ClearProgress();
    std::string line = "zn84ctl: ";
    line += what;
    const auto messages = TakeMessages();
    for (std::size_t i = 0; i < messages.size(); ++i) line += (i == 0 ? ": " : "; ") + messages[i];
    std::fprintf(stderr, "%s\n", line.c_str());
    return status;
}

void FlushMessages() {
    for (const std::string& m : TakeMessages()) std::fprintf(stderr, "zn84ctl: %s\n", m.c_str());
}

bool OpenPort(const std::string& name) {
    const auto tell = [](const OpenFailure& failure) { AppMessageBox(OpenFailureText(failure)); };
    if (OpenCommPort(name, tell)) {
        FlushMessages();
        return true;
    }
    Fail(kNoPort, "cannot open the port");
    return false;
}

bool ReadUnit(MemoryDialog& dlg) {
    Progress("reading the unit's settings (23 exchanges)");
    const ReadOutcome outcome = ReadSettingsChecked(dlg);
    if (outcome.complete) {
        ClearProgress();
        FlushMessages();
        return true;
    }
    const std::string where = "READ stopped at \"" + outcome.failedCommand + "\"";
    ClearProgress();
    if (outcome.badCheck) {
        Fail(kNoAnswer, where + ": its reply failed the check byte twice");
    } else if (HaveMessages()) {
        const bool timedOut =
            std::find(g_messages.begin(), g_messages.end(), "RES TO") != g_messages.end();
        if (timedOut) g_messages.clear();
        Fail(kNoAnswer, !timedOut
                            ? where
                            : where + ": RES TO: no answer within 1 s on " +
                                  EscapedText(CommPortDevice()) +
                                  "; check that the controller is powered, the cable, and that "
                                  "this is its adapter "
                                  "(zn84ctl ports --probe shows which port holds which unit)");
    } else {
        Fail(kNoAnswer, where + ": the reply was empty");
    }
    return false;
}

void SetQuiet(bool quiet) { g_quiet = quiet; }

void Progress(const std::string& text) {
    if (g_quiet || !platform::StandardErrorIsTerminal()) return;
    // CR and "erase to the end of the line": one line, rewritten.
    std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
    std::fflush(stderr);
    g_progressShown = true;
}

void ClearProgress() {
    if (!g_progressShown) return;
    std::fprintf(stderr, "\r\x1b[K");
    std::fflush(stderr);
    g_progressShown = false;
}

std::vector<std::string> IdentificationParts(const MemoryDialog& dlg) {
    std::string_view line = dlg.Text(kIdentificationId);
    std::vector<std::string> parts;
    while (!line.empty()) {
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (line.empty()) break;
        const auto gap = line.find("  ");
        std::string_view part = line.substr(0, gap);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        parts.emplace_back(part);
        line = gap == std::string_view::npos ? std::string_view{} : line.substr(gap);
    }
    return parts;
}

std::string UnitName(const MemoryDialog& dlg) {
    std::string name;
    for (const std::string& part : IdentificationParts(dlg))
        name += (name.empty() ? "" : " ") + EscapedText(part);
    return name.empty() ? "the unit" : name;
}

std::string UnitSerial(const MemoryDialog& dlg) {
    const auto parts = IdentificationParts(dlg);
    return parts.size() == 3 ? EscapedText(parts[2]) : std::string("unknown");
}

std::string BackupText(const MemoryDialog& dlg, std::vector<std::string>& problems) {
    std::string id = dlg.Text(kIdentificationId);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    const std::vector<std::string> header = {
        "zn84ctl backup of the unit on " + EscapedText(CommPortDevice()),
        "identification: " + EscapedText(id),
        "serial: " + UnitSerial(dlg),
        "time: " + Timestamp(),
    };
    const SettingValues values = ValuesFromDialog(dlg);
    // A backup that restore would refuse is no backup: the same checks as
    // restore's, before anything is written.
    problems = UnitValueProblems(values);
    const std::string text = FormatSettingsText(values, header);
    if (problems.empty()) problems = CheckSettingsText(text).problems;
    return problems.empty() ? text : std::string();
}

std::string SaveAutomaticBackup(const MemoryDialog& dlg, history::Event event,
                                std::string_view before, int& status) {
    status = kOk;
    // Into the history first, as the unit answered, even when a restore
    // could not send it back: the record of what it held is kept either way.
    std::string recorded;
    if (HistoryOn()) {
        const history::Recorded r = RecordUnit(dlg, event, "before");
        if (r.path.empty()) {
            status = kFileError;
            Fail(kFileError, "the unit's current settings could not be saved first: " + r.error +
                                 "; give --no-backup to go on without");
            return {};
        }
        recorded = r.path;
    }
    std::vector<std::string> problems;
    const std::string text = BackupText(dlg, problems);
    if (text.empty()) {
        for (const std::string& p : problems) std::fprintf(stderr, "zn84ctl: %s\n", p.c_str());
        status = kNoAnswer;
        Fail(
            kNoAnswer,
            "the unit's current settings cannot be saved first; give --no-backup to go on without");
        return {};
    }
    if (!recorded.empty()) {
        std::fprintf(stderr, "zn84ctl: the settings before %.*s are saved in %s\n",
                     static_cast<int>(before.size()), before.data(), recorded.c_str());
        return recorded;
    }
    const std::string folder = platform::UserStateFolder("zn84ctl");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Serial number and time: "00412783-20261213T041502.toml".
    std::string stamp = Timestamp().substr(0, 19);
    stamp.erase(std::remove(stamp.begin(), stamp.end(), '-'), stamp.end());
    stamp.erase(std::remove(stamp.begin(), stamp.end(), ':'), stamp.end());
    std::string serial = UnitSerial(dlg);
    for (char& c : serial) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    std::string path = folder + "/" + serial + "-" + stamp + ".toml";
    std::string error = platform::WriteFileAtomically(path, text, platform::Replace::kNever);
    for (int n = 2; !error.empty() && platform::FileExists(path) && n < 100; ++n) {
        path = folder + "/" + serial + "-" + stamp + "-" + std::to_string(n) + ".toml";
        error = platform::WriteFileAtomically(path, text, platform::Replace::kNever);
    }
    if (!error.empty()) {
        status = kFileError;
        Fail(kFileError, "the unit's current settings could not be saved first: " + path + ": " +
                             error + "; give --no-backup to go on without");
        return {};
    }
    std::fprintf(stderr, "zn84ctl: the settings before %.*s are saved in %s\n",
                 static_cast<int>(before.size()), before.data(), path.c_str());
    return path;
}

bool Confirm(std::string_view question) {
    if (g_yes) return true;
    std::fprintf(stderr, "%.*s [y/N] ", static_cast<int>(question.size()), question.data());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::fprintf(stderr, "\n");
        return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes";
}

}  // namespace zn84::cli
