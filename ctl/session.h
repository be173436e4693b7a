#pragma once
// What every zn84ctl command shares: the exit statuses, the core's messages
// turned into lines on standard error, opening the port and a READ that
// says where it stopped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/snapshot_info.h"
#include "link/acknowledged.h"
#include "settings/memory_dialog.h"
#include "settings/unit_backup.h"

namespace zn84::cli {

enum Exit : int {
    kOk = 0,
    kDifferent = 1,     // diff found differences
    kBadInput = 2,      // bad usage or a bad settings file
    kNoPort = 3,        // the port could not be opened
    kNoAnswer = 4,      // the controller did not answer, or answered wrongly
    kNotKept = 5,       // the unit does not hold what was written
    kFileError = 6,     // a local file could not be read or written
    kUnrestorable = 7,  // saved, but these values cannot be restored
    kTestFailed = 8,    // a test plan ran and some step failed
};

// Installs the message and question handlers for the process. With `yes`
// every question is answered OK; otherwise it is asked on standard error and
// answered from standard input ("y" or "yes"; anything else, or no input,
// is Cancel).
void StartSession(bool yes);

// The core's messages since the last call, each folded onto one line.
std::vector<std::string> TakeMessages();
bool HaveMessages();

// Writes "zn84ctl: <what>" and, after a colon, the pending messages; returns
// `status`.
int Fail(int status, std::string_view what);
// The worse of two exit statuses: any failure is worse than
// kUnrestorable, which is worse than success.
int WorseStatus(int a, int b);
// Writes each pending message as a line of its own.
void FlushMessages();

// Opens the port the way the dialog's port box does. On failure the reason
// has gone to standard error.
bool OpenPort(const std::string& name);

// READ into `dlg`, never using a reply that fails its check byte. On
// failure the reason, naming the command, has gone to standard error.
bool ReadUnit(MemoryDialog& dlg);
// The same READ, saying nothing: empty when complete, else why not, on one
// line naming the command it stopped at.
std::string ReadWhy(MemoryDialog& dlg);

// Sends a write or one-shot command and judges its reply: done unless no
// good reply frame came or the reply says no ("NG"). Empty when done, else
// why not, naming the command and the reply. A reply other than "OK" is
// shown as a note on standard error, once per text.
std::string SendJudged(std::string_view payload, std::uint16_t replyStore);
// The same for a reply that has come.
std::string JudgedReply(std::string_view payload, const AcknowledgedReply& answer);

// True when the user answers the question with yes (or `yes` was given).
bool Confirm(std::string_view question);

// Progress on standard error ("writing 3 of 16: throttle_start_pct"), one
// line rewritten in place; shown only on a terminal and without --quiet.
void SetQuiet(bool quiet);
void Progress(const std::string& text);
void ClearProgress();

// The unit as its identification line names it: "ZN84E V107 00412783".
std::string UnitName(const MemoryDialog& dlg);

// The backup of the unit READ into `dlg` as zn84ctl writes it, the port
// shown in its header.
UnitBackup BackupOfUnit(const MemoryDialog& dlg, const platform::LocalTime& time);

// Names on standard error the settings of `backup` a restore would refuse,
// saying that `file` holds them as the unit answered them.
void TellUnrestorable(const UnitBackup& backup, const std::string& file);

// Saves what `dlg` holds (a READ just made) before `event` changes it: a
// snapshot in the unit's history (stage "before"), or with --no-history a
// file in the user's state folder named by serial number and time. Says
// where on standard error and returns the path. It keeps every value the
// unit holds, naming those a restore would refuse. Empty, after a message,
// when it could not be saved (`status` kFileError).
std::string SaveAutomaticBackup(const MemoryDialog& dlg, history::Event event,
                                std::string_view before, int& status);

}  // namespace zn84::cli
