/*
 * Shows modal warning boxes built on the stack, captioned with the executable's base name, and
 * runs them with exec, so each call blocks until the user answers.
 */
#include "app/message_boxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

#include "app/busy_cursor.h"

namespace zn84 {
namespace {

// The program's file name without its extension, as every box's caption.
QString AppTitle() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

// Each byte becomes one character, so multi-byte UTF-8 text would show as several characters.
QString ToQString(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void ShowWarningBox(QWidget* owner, std::string_view text) {
    // The local lives until the function returns, after exec has finished.
    AnswerCursor pointer;
    QMessageBox box(QMessageBox::Warning, AppTitle(), ToQString(text), QMessageBox::Ok, owner);
    box.exec();
}

bool AskOkCancelBox(QWidget* owner, std::string_view text) {
    AnswerCursor pointer;
    QMessageBox box(QMessageBox::Warning, AppTitle(), ToQString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape and closing the box both give Cancel, so only a click on OK returns true.
    return box.exec() == QMessageBox::Ok;
}

}  // namespace zn84
