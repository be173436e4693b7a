#pragma once
// Runs the tool the way main() does, through CZN62App::InitInstance, and
// hands the test the dialog once it is showing, so the whole start-up path
// (signals, command line, toolkit, dialog) is the real one.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/main_dialog.h"
#include "res/dialog_template.h"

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
            if (dialog->isVisible()) dialog->OnCommand(ctl::kExit);
            return;
        }
    });
}

// The tool keeps the last port that opened in the user's settings; tests
// keep theirs in a folder of their own, removed at the end of the process,
// so they neither see nor change the user's.
class IsolatedSettings {
  public:
    IsolatedSettings() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zn84-config-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~IsolatedSettings() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& Folder() const { return folder_; }

  private:
    std::string folder_;
};

}  // namespace detail

// The folder the tool's per-user settings go to while tests run.
inline const std::string& SettingsFolder() {
    static const detail::IsolatedSettings settings;
    return settings.Folder();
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
