#pragma once
// What a command-line tool asks of the user's session: where it may keep
// files of its own, whether a person watches its standard error, and who
// and where it runs (for the record a snapshot keeps).
#include <string>

namespace platform {

// The folder for files a program keeps for the user between runs (its
// automatic backups), without a trailing separator: $XDG_STATE_HOME/NAME or
// ~/.local/state/NAME on Unix, %LOCALAPPDATA%\NAME on Windows. Not created.
std::string UserStateFolder(const std::string& name);

// True when standard error is a terminal (progress is shown only there).
bool StandardErrorIsTerminal();
// True when standard input is a terminal (a person can answer a question).
bool StandardInputIsTerminal();
// True when standard output is a terminal that shows ANSI colour codes;
// on Windows the console is switched to reading them, and false when it
// cannot be (colour is written only there).
bool StandardOutputTakesColour();

// The user's login name and the machine's name; empty when the system does
// not say.
std::string UserName();
std::string HostName();

// This process's id.
unsigned long ProcessId();

}  // namespace platform
