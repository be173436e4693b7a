#pragma once
// The controls of a Win32 dialog as the core sees them: texts as bytes,
// enable, check and select states, all with the standard calls on the
// dialog's own thread.
#include <windows.h>

#include "settings/dialog_access.h"

namespace zn84::win32 {

class Win32DialogAccess : public DialogAccess {
  public:
    explicit Win32DialogAccess(HWND dialog = nullptr) : dialog_(dialog) {}

    void Attach(HWND dialog) { dialog_ = dialog; }
    HWND Dialog() const { return dialog_; }

    bool HasControl(int id) const override;
    // Window texts end at their first NUL, so a 0x00 byte ends the shown
    // text: what follows it never reaches the control.
    std::string ControlBytes(int id) const override;
    void SetControlBytes(int id, std::string_view bytes) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlChecked(int id) const override;
    void SetControlChecked(int id, bool checked) override;
    void SelectItem(int id, int index) override;
    // The port box's text names something on this machine: UTF-8 both ways.
    std::string ControlUtf8(int id) const override;
    void SetControlUtf8(int id, std::string_view utf8) override;

  private:
    HWND dialog_;
};

}  // namespace zn84::win32
