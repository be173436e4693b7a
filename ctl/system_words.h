#pragma once
// The words zn84ctl's texts use for what each system names in its own way,
// and the one default that follows the system's habits, chosen when zn84ctl
// is built: zn84ctl.exe speaks of COM ports and %LOCALAPPDATA%, the Linux
// build of /dev paths, and no help text has a copy of its own for each
// system.
namespace zn84::cli {

struct SystemWords {
    const char* portNames;        // the line on port names below every --help
    const char* portExample;      // a port to name in an example
    const char* automaticBackup;  // where restore and init keep the settings first
    const char* historyFolder;    // the units' history when neither --history nor $ZN84_HISTORY
    bool csvByteOrderMark;        // monitor --csv FILE begins with a UTF-8 byte order mark
};

#ifdef _WIN32
inline constexpr SystemWords kSystemWords{
    "Port names: COM1, COM2, ... as the Device Manager lists them under \"Ports\n"
    "(COM & LPT)\"; text from a \"(\" on is ignored, as in the dialog.",
    "COM5",
    "%LOCALAPPDATA%\\zn84ctl\\SERIAL-TIME.toml",
    "%LOCALAPPDATA%\\zn84\\units",
    // Without the mark, spreadsheet programs on Windows read a CSV file in
    // the ANSI code page: "°C" comes out as "Â°C".
    true,
};
#else
inline constexpr SystemWords kSystemWords{
    "Port names: /dev/... paths, names under /dev/ (ttyUSB0), or COM1..COM20\n"
    "for /dev/ttyS0..19; text from a \"(\" on is ignored, as in the dialog.",
    "a simulator's /dev/pts/N",
    "~/.local/state/zn84ctl/SERIAL-TIME.toml",
    "$XDG_STATE_HOME/zn84/units, ~/.local/state/zn84/units when unset",
    // Tools and scripts here would read the mark as part of the first cell.
    false,
};
#endif

}  // namespace zn84::cli
