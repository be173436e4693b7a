// Renders the main dialog to a PNG, for the README. Runs on any Qt platform,
// the offscreen one included, so no display is needed.
// Usage: dialog_screenshot OUTPUT.png [DEVICE]
// With DEVICE (a running zn84-sim), the picture shows the dialog after Open,
// READ and two seconds of monitoring.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <cstdio>

#include "app/qt_dialog_view.h"
#include "res/dialog_template.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [DEVICE]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    zn84::QtDialogView dialog;
    dialog.show();
    QApplication::processEvents();
    if (argc == 3) {
        dialog.SetDlgItemText(zn84::idc::kPort, QString::fromLocal8Bit(argv[2]));
        dialog.OnCommand(zn84::idc::kOpen);
        dialog.OnCommand(zn84::idc::kRead);
        dialog.OnCommand(zn84::idc::kMonitor);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2100) QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
