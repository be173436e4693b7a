// Renders the main dialog to a PNG, for the README. Runs on any Qt platform,
// the offscreen one included, so no display is needed.
// Usage: dialog_screenshot OUTPUT.png
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "app/main_dialog.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    zn84::CZN62Dlg dialog;
    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
