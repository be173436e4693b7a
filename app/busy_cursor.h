#pragma once
// READ, Save Settings and Initialize Settings run under the wait cursor
// (the dialog layer turns it on and off through QtDialogView).
#include <QApplication>
#include <QCursor>

namespace zn84 {

// A message box in the middle of a busy command waits for the user, not the
// controller: the ordinary pointer over it, the wait cursor back afterwards.
// Does nothing when no command is busy.
class AnswerCursor {
  public:
    AnswerCursor() : active_(QApplication::overrideCursor() != nullptr) {
        if (active_) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~AnswerCursor() {
        if (active_) QApplication::restoreOverrideCursor();
    }
    AnswerCursor(const AnswerCursor&) = delete;
    AnswerCursor& operator=(const AnswerCursor&) = delete;

  private:
    bool active_;
};

}  // namespace zn84
