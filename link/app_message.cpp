/*
 * Keeps one process-wide message handler and one confirm handler, each a function-local static
 * that only its setter replaces. AppMessageBox and AppConfirm simply call whichever handler is
 * installed.
 */
#include "link/app_message.h"

#include <cstdio>
#include <utility>

namespace zn84 {
namespace {

void WriteToStderr(std::string_view text) {
    std::fprintf(stderr, "zn84: %.*s\n", static_cast<int>(text.size()), text.data());
}

AppMessageHandler& Handler() {
    // Starts as WriteToStderr, so messages go to standard error until a handler is installed.
    static AppMessageHandler handler = WriteToStderr;
    return handler;
}

bool AnswerCancel(std::string_view) { return false; }

AppConfirmHandler& Confirm() {
    static AppConfirmHandler handler = AnswerCancel;
    return handler;
}

}  // namespace

bool AppConfirm(std::string_view text) { return Confirm()(text); }

AppConfirmHandler SetAppConfirmHandler(AppConfirmHandler handler) {
    if (!handler) handler = AnswerCancel;
    // std::exchange stores the new handler and returns the old one, so a caller can put it back
    // later.
    return std::exchange(Confirm(), std::move(handler));
}

void AppMessageBox(std::string_view text) { Handler()(text); }

AppMessageHandler SetAppMessageHandler(AppMessageHandler handler) {
    if (!handler) handler = WriteToStderr;
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace zn84
