#pragma once
// Real message boxes for the dialog layer's messages and questions, owned by
// the dialog: the text, the program's name as caption, the warning icon.
#include <string_view>

class QWidget;

namespace zn84 {

// OK only; returns once the user has closed it.
void ShowWarningBox(QWidget* owner, std::string_view text);

// OK and Cancel, Cancel the default and the Escape answer. True for OK.
bool AskOkCancelBox(QWidget* owner, std::string_view text);

}  // namespace zn84
