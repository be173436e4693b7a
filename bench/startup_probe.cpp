// Starts the tool's dialog exactly as the application does, and as soon as the
// window is exposed prints the monotonic clock (ns) and the peak resident set
// (KiB), then ends. Run by startup_bench, which measures from before exec().
#include <sys/resource.h>

#include <QApplication>
#include <QWindow>
#include <cstdio>
#include <ctime>

#include "app/qt_dialog_view.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zn84::QtDialogView dialog;
    dialog.show();
    while (!dialog.windowHandle() || !dialog.windowHandle()->isExposed()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();  // the first paint
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                usage.ru_maxrss);
    return 0;
}
