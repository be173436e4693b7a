#include "app/message_boxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include "app/busy_cursor.h"
#include "link/app_message.h"

namespace zn84 {
namespace {

// The program's file name without its extension, as every box's caption.
QString AppTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString ToQString(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void InstallDialogMessageBoxes(QWidget* owner) {
    QPointer<QWidget> guarded(owner);
    SetAppMessageHandler([guarded](std::string_view text) {
        AnswerCursor pointer;
        QMessageBox box(QMessageBox::Warning, AppTitle(), ToQString(text), QMessageBox::Ok,
                        guarded.data());
        box.exec();
    });
    SetAppConfirmHandler([guarded](std::string_view text) {
        AnswerCursor pointer;
        QMessageBox box(QMessageBox::Warning, AppTitle(), ToQString(text),
                        QMessageBox::Ok | QMessageBox::Cancel, guarded.data());
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    });
}

}  // namespace zn84
