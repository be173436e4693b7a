#pragma once
// The tool's command line. Only a few words: what a user needs to point the
// tool at a port and to find out what it is, with no display needed for the
// answers. Qt's own options (-platform, -style, ...) are left to Qt.
#include <string>
#include <string_view>

#include "dialog/start_options.h"

namespace zn84 {

// Reads --port NAME (or --port=NAME), --help and --version with the
// dialog's one parser. Arguments it does not know stay for Qt, which judges
// them once it runs.
StartOptions ParseCommandLine(int argc, const char* const* argv);

// The text --help prints, ending in a newline.
std::string UsageText();

// The one line printed when there is no display to show the dialog on;
// `program` is the command as it was typed, so the hint can be pasted.
std::string NoDisplayText(std::string_view program);

// True when Qt would have no screen to show the dialog on: no X11 or Wayland
// session named in the environment, and no platform chosen by hand
// (QT_QPA_PLATFORM, -platform). Always false off X11/Wayland systems.
bool NoDisplayAvailable(int argc, const char* const* argv);

}  // namespace zn84
