#pragma once
// The application message box: the one way the link and the handlers tell
// the user about a failure. The dialog installs a handler that shows a real
// box (text, the program's name as caption, OK, warning icon); tests install
// one that records the texts.
#include <functional>
#include <string_view>

namespace zn84 {

using AppMessageHandler = std::function<void(std::string_view text)>;

// Shows `text` and returns once the user has closed the box.
void AppMessageBox(std::string_view text);

// Installs `handler` and returns the previous one. An empty handler restores
// the default, which writes the text to standard error.
AppMessageHandler SetAppMessageHandler(AppMessageHandler handler);

// The OK/Cancel question asked before a command that changes the controller's
// stored settings. True only when the user chose OK; Cancel is the default
// answer, so Enter and Escape both cancel.
using AppConfirmHandler = std::function<bool(std::string_view text)>;

bool AppConfirm(std::string_view text);

// Installs `handler` and returns the previous one. An empty handler restores
// the default, which answers Cancel: without a user nothing gets stored.
AppConfirmHandler SetAppConfirmHandler(AppConfirmHandler handler);

}  // namespace zn84
