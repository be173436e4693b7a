#include "app/application.h"

#include <QApplication>

#include "app/main_dialog.h"

namespace zn84 {

CZN62App theApp;

int CZN62App::InitInstance(int argc, char** argv) {
    QApplication app(argc, argv);
    CZN62Dlg dialog;
    dialog.exec();  // ends only through Exit; its result is not needed
    return 0;
}

}  // namespace zn84
