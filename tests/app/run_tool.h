#pragma once
// Runs the tool the way main() does, through CZN62App::InitInstance, and
// hands the test the dialog once it is showing, so the whole start-up path
// (signals, command line, toolkit, dialog) is the real one.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/qt_dialog_view.h"
#include "res/dialog_template.h"
#include "tests/support/temp_folder.h"

namespace zn84::test {

using ToolScript = std::function<void(QtDialogView&)>;

namespace detail {

inline ToolScript& PendingScript() {
    static ToolScript script;
    return script;
}

// Called by Qt inside the QApplication constructor; the timer fires once the
// dialog's own event loop runs.
inline void ScheduleScript() {
    if (!PendingScript()) return;
    QTimer::singleShot(0, [] {
        ToolScript script = std::exchange(PendingScript(), {});
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QtDialogView*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            script(*dialog);
            if (dialog->isVisible()) dialog->OnCommand(idc::kExit);
            return;
        }
    });
}

}  // namespace detail

// The tool keeps the last port that opened in the user's settings; tests
// keep theirs in a folder of their own, removed at the end of the process,
// so they neither see nor change the user's. Returns that folder.
inline const std::string& SettingsFolder() {
    static const TempFolder folder("zn84-config");
    static const bool pointed = (::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1), true);
    (void)pointed;
    return folder.Path();
}

// Runs InitInstance with `args` (the program name first) and, when the
// dialog comes up, `script` with it; the dialog is left by Exit afterwards
// if the script did not leave it. Returns InitInstance's result.
inline int RunTool(const std::vector<std::string>& args, ToolScript script) {
    SettingsFolder();
    static const bool hooked = (qAddPreRoutine(&detail::ScheduleScript), true);
    (void)hooked;
    detail::PendingScript() = std::move(script);
    std::vector<std::string> storage = args;
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int result = theApp.InitInstance(static_cast<int>(storage.size()), argv.data());
    detail::PendingScript() = {};
    return result;
}

}  // namespace zn84::test
