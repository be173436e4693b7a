#pragma once
// What the settings handlers need from the dialog: controls by identifier,
// their texts as bytes. The settings live only in the controls, so this is
// the handlers' whole view of the world besides the serial link. The Qt
// dialog implements it; tests use a plain fake.
#include <string>
#include <string_view>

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
};

}  // namespace zn84
