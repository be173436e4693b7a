#pragma once
// Real message boxes for the application's messages and confirmations, owned
// by the dialog: the text, the program's name as caption, the warning icon.
class QWidget;

namespace zn84 {

// Routes AppMessageBox and AppConfirm to modal boxes over `owner`.
void InstallDialogMessageBoxes(QWidget* owner);

}  // namespace zn84
