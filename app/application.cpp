#include "app/application.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/qt_dialog_view.h"
#include "platform/process_signals.h"

namespace zn84 {

CZN62App theApp;

namespace {

QtMessageHandler g_qtHandler = nullptr;
const char* g_program = "zn84-duze";

// Qt ends the process with abort() when its platform plugin finds no
// display after all (DISPLAY naming a server that is not there). At that
// point the user gets the same hint as with no display named at all, and an
// ordinary exit status instead of a core dump.
void StartUpMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg || !text.contains(QLatin1String("platform plugin"))) {
        if (g_qtHandler) g_qtHandler(type, context, text);
        return;
    }
    std::fputs(NoDisplayText(g_program).c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// Whatever Qt left of the command line that the dialog's parser does not
// take: an argument nobody takes, most likely a typing slip.
std::string UnknownArgument(const QStringList& arguments) {
    std::vector<std::string> kept;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        kept.push_back(arguments[i].toLocal8Bit().toStdString());
    const std::vector<std::string_view> args(kept.begin(), kept.end());
    return ParseStartOptions(args).unknown;
}

}  // namespace

int CZN62App::InitInstance(int argc, char** argv) {
    platform::SetUpProcessSignals();

    const StartOptions options = ParseCommandLine(argc, argv);
    switch (options.action) {
        case StartOptions::Action::kHelp:
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        case StartOptions::Action::kVersion:
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        case StartOptions::Action::kUsageError:
            std::fprintf(stderr, "zn84-duze: %s (see zn84-duze --help)\n", options.error.c_str());
            return 2;
        case StartOptions::Action::kRun:
            break;
    }
    if (argc > 0 && argv[0] != nullptr) g_program = argv[0];
    if (NoDisplayAvailable(argc, argv)) {
        std::fputs(NoDisplayText(g_program).c_str(), stderr);
        return 1;
    }

    g_qtHandler = qInstallMessageHandler(StartUpMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_qtHandler);

    if (const std::string unknown = UnknownArgument(QApplication::arguments()); !unknown.empty()) {
        std::fprintf(stderr, "zn84-duze: unknown argument \"%s\" (see zn84-duze --help)\n",
                     unknown.c_str());
        return 2;
    }

    QtDialogView dialog(StartUpFromOptions(options));
    dialog.exec();  // ends only through Exit; its result is not needed
    return 0;
}

}  // namespace zn84
