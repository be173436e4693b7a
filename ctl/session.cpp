/*
 * Holds what every zn84ctl command shares: how the core's messages and questions reach the
 * terminal, how failures are reported and ranked, the progress line, opening the port, READing the
 * unit, automatic backups and judging acknowledged replies. StartSession installs handlers that
 * fold each message box onto one line and append it to a process-wide list. The list is drained by
 * TakeMessages, and so by Fail and FlushMessages, which attach pending messages to the next
 * failure or print them as lines of their own. The progress line and the pending messages share
 * standard error, so each writer clears the progress line first; g_progressShown makes that clear
 * a no-op when nothing was drawn. Questions from the core go to Confirm, which answers yes
 * outright when StartSession was given yes.
 */
#include "ctl/session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <utility>

#include "ctl/history_record.h"
#include "ctl/open_failure_advice.h"
#include "link/acknowledged.h"
#include "link/app_message.h"
#include "link/comm_port.h"
#include "platform/atomic_file.h"
#include "platform/local_time.h"
#include "platform/user_environment.h"
#include "settings/plain_text.h"
#include "settings/read_settings.h"
#include "settings/settings_file.h"
#include "settings/unit_identity.h"

namespace zn84::cli {
namespace {

// Pending messages, filled by the handler StartSession installs and emptied by TakeMessages.
std::vector<std::string> g_messages;
bool g_yes = false;
bool g_quiet = false;
// Set only when a progress line was actually drawn. ClearProgress therefore writes no escape codes
// when standard error is not a terminal or --quiet is on.
bool g_progressShown = false;

// A message box's text has a short first line and advice below it; on a
// terminal it reads better as one line, its parts apart by "; ".
std::string OneLine(std::string_view text) {
    // Leading spaces and tabs and trailing spaces and CRs are cut, and empty lines are dropped.
    // For example, "Cannot open COM3\r\n\n  Check the cable" becomes "Cannot open COM3; Check the
    // cable". Empty text gives an empty line.
    std::string line;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view part = text.substr(0, nl);
        // Without a newline, this part is the last one and the loop ends.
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

// std::exchange hands the list over and leaves it empty, so each message is given out once.
std::vector<std::string> TakeMessages() { return std::exchange(g_messages, {}); }
bool HaveMessages() { return !g_messages.empty(); }

int Fail(int status, std::string_view what) {
    // The progress line is erased first, so the failure starts on a clean line.
    ClearProgress();
    std::string line = "zn84ctl: ";
    line += what;
    const auto messages = TakeMessages();
    // For example, what "cannot open the port" with pending messages "A" and "B" gives: "zn84ctl:
    // cannot open the port: A; B". The messages are consumed.
    for (std::size_t i = 0; i < messages.size(); ++i) line += (i == 0 ? ": " : "; ") + messages[i];
    std::fprintf(stderr, "%s\n", line.c_str());
    return status;
}

void FlushMessages() {
    for (const std::string& m : TakeMessages()) std::fprintf(stderr, "zn84ctl: %s\n", m.c_str());
}

bool OpenPort(const std::string& name) {
    // Open failures come back as message boxes, so they join the pending messages. Fail then
    // appends them to its line; on success any that came are flushed.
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
    // A check-byte failure is reported first, whatever messages are pending.
    if (outcome.badCheck) {
        Fail(kNoAnswer, where + ": its reply failed the check byte twice");
    } else if (HaveMessages()) {
        // A pending "RES TO" message means the unit timed out. Every pending message is then
        // dropped, and the line gets timeout advice naming the port instead.
        const bool timedOut =
            std::find(g_messages.begin(), g_messages.end(), "RES TO") != g_messages.end();
        if (timedOut) g_messages.clear();
        Fail(kNoAnswer, !timedOut
                            ? where
                            : where + ": RES TO: no answer within 1 s on " +
                                  PrintableText(CommPortName()) +
                                  "; check that the controller is powered, the cable, and that "
                                  "this is its adapter "
                                  "(zn84ctl ports --probe shows which port holds which unit)");
    } else {
        // No check failure and no message: the READ stopped on an empty reply.
        Fail(kNoAnswer, where + ": the reply was empty");
    }
    return false;
}

std::string ReadWhy(MemoryDialog& dlg) {
    const ReadOutcome outcome = ReadSettingsChecked(dlg);
    if (outcome.complete) {
        // After a complete READ, pending messages are dropped rather than printed, since this
        // variant says nothing.
        TakeMessages();
        return {};
    }
    std::string why = "READ stopped at \"" + outcome.failedCommand + "\"";
    if (outcome.badCheck) return why + ": its reply failed the check byte twice";
    const auto messages = TakeMessages();
    if (messages.empty()) return why + ": the reply was empty";
    for (std::size_t i = 0; i < messages.size(); ++i) why += (i == 0 ? ": " : "; ") + messages[i];
    return why;
}

void SetQuiet(bool quiet) { g_quiet = quiet; }

void Progress(const std::string& text) {
    // No progress line on a non-terminal, so logs and pipes never get CR or escape codes.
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

std::string UnitName(const MemoryDialog& dlg) {
    std::string name;
    for (const std::string& part : IdentityFromDialog(dlg).parts)
        name += (name.empty() ? "" : " ") + EscapedText(part);
    // Each part of the identity is escaped and joined by spaces. With no parts, the text is "the
    // unit".
    return name.empty() ? "the unit" : name;
}

UnitBackup BackupOfUnit(const MemoryDialog& dlg, const platform::LocalTime& time) {
    return MakeUnitBackup(dlg, "zn84ctl", PrintableText(CommPortName()), time);
}

void TellUnrestorable(const UnitBackup& backup, const std::string& file) {
    if (backup.unrestorable.empty()) return;
    ClearProgress();
    for (const std::string& p : backup.unrestorable)
        std::fprintf(stderr, "zn84ctl: %s\n", p.c_str());
    std::fprintf(stderr,
                 "zn84ctl: %s keeps these values as the unit answered them, but restore cannot "
                 "send them back\n",
                 file.c_str());
}

std::string SaveAutomaticBackup(const MemoryDialog& dlg, history::Event event,
                                std::string_view before, int& status) {
    // Preset to kOk, so only the two failure paths below change it.
    status = kOk;
    const platform::LocalTime now = platform::NowLocalTime();
    const UnitBackup backup = BackupOfUnit(dlg, now);
    // With history on, the backup is a snapshot of stage "before"; otherwise it is a file in the
    // user's state folder named from serial and time.
    if (HistoryOn()) {
        const history::Recorded r = RecordBackup(dlg, backup, now, event, "before");
        if (r.path.empty()) {
            status = kFileError;
            Fail(kFileError, "the unit's current settings could not be saved first: " + r.error +
                                 "; give --no-backup to go on without");
            return {};
        }
        TellUnrestorable(backup, r.path);
        std::fprintf(stderr, "zn84ctl: the settings before %.*s are saved in %s\n",
                     static_cast<int>(before.size()), before.data(), r.path.c_str());
        return r.path;
    }
    const std::string folder = platform::UserStateFolder("zn84ctl");
    std::error_code ec;
    // The error_code form keeps a failure here from throwing; whether the backup was saved is
    // judged only by SaveNewBackup's result.
    std::filesystem::create_directories(folder, ec);
    const SavedBackup saved =
        SaveNewBackup(folder, BackupFileStem(IdentityFromDialog(dlg).serial, now), backup.text);
    if (!saved.error.empty()) {
        status = kFileError;
        Fail(kFileError, "the unit's current settings could not be saved first: " + saved.path +
                             ": " + saved.error + "; give --no-backup to go on without");
        return {};
    }
    TellUnrestorable(backup, saved.path);
    std::fprintf(stderr, "zn84ctl: the settings before %.*s are saved in %s\n",
                 static_cast<int>(before.size()), before.data(), saved.path.c_str());
    return saved.path;
}

std::string SendJudged(std::string_view payload, std::uint16_t replyStore) {
    return JudgedReply(payload, SendAcknowledged(payload, replyStore));
}

std::string JudgedReply(std::string_view payload, const AcknowledgedReply& answer) {
    // Lives for the whole process, so each unexpected reply text is noted once, whichever command
    // sends it.
    static std::set<std::string> noted;  // reply texts already shown
    const std::string command = "\"" + EscapedText(payload) + "\"";
    const std::string reply = "\"" + EscapedText(answer.reply) + "\"";
    switch (answer.outcome) {
        case Acknowledgement::kDone:
            // A reply other than the acknowledgement is still taken as done. Only the first time a
            // text is seen does a note go out.
            if (answer.Unexpected() && noted.insert(answer.reply).second) {
                ClearProgress();
                std::fprintf(stderr,
                             "zn84ctl: note: %s: the unit answered %s, not \"%.*s\"; taken as "
                             "done (only \"%.*s\" counts as a refusal)\n",
                             command.c_str(), reply.c_str(),
                             static_cast<int>(kAcknowledgement.size()), kAcknowledgement.data(),
                             static_cast<int>(kRefusal.size()), kRefusal.data());
            }
            return {};
        case Acknowledgement::kRefused:
            return command + " was refused: the unit answered " + reply;
        case Acknowledgement::kBadCheck:
            return command + ": its reply failed the check byte twice";
        case Acknowledgement::kNoAnswer:
            // No answer falls through to the line after the switch; so would any outcome the
            // switch does not name.
            break;
    }
    return command + ": no answer";
}

int WorseStatus(int a, int b) {
    // kOk ranks 0, kUnrestorable 1 and every other status 2 plus its value. For example,
    // kFileError (6) ranks 8 and kBadInput (2) ranks 4, so 6 is worse. On a tie, a is kept.
    const auto rank = [](int s) { return s == kOk ? 0 : s == kUnrestorable ? 1 : 2 + s; };
    return rank(a) >= rank(b) ? a : b;
}

bool Confirm(std::string_view question) {
    if (g_yes) return true;
    std::fprintf(stderr, "%.*s [y/N] ", static_cast<int>(question.size()), question.data());
    std::fflush(stderr);
    std::string answer;
    // At end of input, a newline is written so the next output starts on its own line, and the
    // answer is no.
    if (!std::getline(std::cin, answer)) {
        std::fprintf(stderr, "\n");
        return false;
    }
    // Only these exact spellings are yes; "y " with a space, or "yep", is no.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes";
}

}  // namespace zn84::cli
