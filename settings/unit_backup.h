#pragma once
// A unit's settings kept in a file: the text of a backup made from a READ,
// and the one rule for naming backups so that no two ever meet, whichever
// program or run makes them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"
#include "settings/dialog_access.h"

namespace zn84 {

struct UnitBackup {
    std::string text;  // the settings file, every value as the unit answered it
    // Settings a restore of `text` would refuse (a sign, bytes that are no
    // number, a value its write cannot carry), each named; empty when the
    // file restores as it is.
    std::vector<std::string> unrestorable;
};

// The settings file of the unit READ into `dlg`, with a header saying who
// made it, the port (as it is to be shown), the unit and `time`. Never
// refuses: a value no file could send back is kept as quoted text, and
// named in `unrestorable`.
UnitBackup MakeUnitBackup(const DialogAccess& dlg, std::string_view maker, std::string_view port,
                          const platform::LocalTime& time);

// The serial number a settings file's header names, as MakeUnitBackup
// writes it ("# serial: 00412783", escaped as there); empty when the file
// names none (a profile, a file written by hand) or "unknown".
std::string BackupSerial(std::string_view text);

// A file name's first part from the serial number and the time:
// "00412783-20261213-041502-123". Anything in the serial but ASCII letters
// and digits becomes "_"; no serial gives "unknown".
std::string BackupFileStem(std::string_view serial, const platform::LocalTime& time);

struct SavedBackup {
    std::string path;   // the file written, or the last name tried
    std::string error;  // empty when saved
};

// Writes `text` into `folder` under a name no file has: "STEM.toml", else
// "STEM-2.toml", "STEM-3.toml", ... Each name is taken by an exclusive
// create, so runs at the same moment never meet; the file appears whole.
SavedBackup SaveNewBackup(const std::string& folder, std::string_view stem, std::string_view text);

}  // namespace zn84
