#pragma once
// The names in a history folder: one folder per unit, named by its serial
// number, and one file per snapshot, named so that two programs on two
// machines writing into one shared folder never pick the same name.
#include <string>
#include <string_view>

#include "history/snapshot_info.h"

namespace zn84::history {

// Where the snapshots of units without a serial number that can be read go.
// No serial number maps to this name (lower-case letters are escaped).
inline constexpr std::string_view kNoSerialFolder = "no-serial";

// True for a serial number a folder can be named by: 1 to 64 printable
// ASCII bytes, no blank. Anything else (nothing, line noise) is no serial.
bool ReadableSerial(std::string_view serial);

// The unit's folder: digits, capitals, "-" and "_" as they are; every other
// byte as %XX, lower-case letters too, so that two serial numbers never
// share a folder on a file system that ignores case; a name Windows
// reserves (CON, COM1...) gets its first letter escaped.
std::string UnitFolderName(std::string_view serial);

// "<UTC stamp>-<event>-<host>-<pid>-<counter>.toml", the host reduced to
// letters, digits and "_".
std::string SnapshotFileName(const SnapshotInfo& info, unsigned long processId, unsigned counter);

// True for a name SnapshotFileName could have made; temporary files of a
// write in progress and anything a user put beside them are not snapshots.
bool IsSnapshotFileName(std::string_view name);

}  // namespace zn84::history
