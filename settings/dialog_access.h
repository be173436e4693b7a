#pragma once
// What the settings handlers need from the dialog: controls by identifier,
// their texts as bytes. The settings live only in the controls, so this is
// the handlers' whole view of the world besides the serial link. The Qt
// dialog and the Win32 one implement it; zn84ctl and the tests use the
// in-memory MemoryDialog.
#include <string>
#include <string_view>

#include "settings/plain_text.h"

namespace zn84 {

class DialogAccess {
  public:
    virtual ~DialogAccess() = default;

    virtual bool HasControl(int id) const = 0;

    // The control's text as payload bytes: each UTF-16 unit becomes its low
    // 8 bits. A drop-down list gives its selected item's text, or nothing.
    virtual std::string ControlBytes(int id) const = 0;

    // Shows reply bytes as the control's text, one byte to one character.
    virtual void SetControlBytes(int id, std::string_view bytes) = 0;

    virtual void EnableControl(int id, bool enable) = 0;
    virtual bool IsControlChecked(int id) const = 0;
    virtual void SetControlChecked(int id, bool checked) = 0;

    // Selects item `index` of a list; an index outside the list clears the
    // selection.
    virtual void SelectItem(int id, int index) = 0;

    // The control's text as UTF-8, for texts that name something on this
    // machine rather than go to the controller (the port box). A dialog that
    // keeps its texts as bytes has them read as Latin-1.
    virtual std::string ControlUtf8(int id) const { return Utf8FromLatin1(ControlBytes(id)); }
    virtual void SetControlUtf8(int id, std::string_view utf8) {
        SetControlBytes(id, Latin1FromUtf8(utf8));
    }
};

}  // namespace zn84
