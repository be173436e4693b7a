#pragma once
// READ, Save Settings and Initialize Settings hold the dialog for as long as
// their exchanges take (over 20 s against a slow controller) while the window
// takes no input; the pointer says so meanwhile.
#include <QApplication>
#include <QCursor>

namespace zn84 {

// The wait cursor over the whole application for the guard's lifetime.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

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
