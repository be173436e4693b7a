#pragma once
// The main dialog's controls as values in memory: what a front end without a
// window (zn84ctl) hands the settings code, and what the tests drive it
// with. Starts as the real dialog does: every control of template 102
// enabled, the template's texts, no radio button checked, no list selection.
#include <map>
#include <string>
#include <string_view>

#include "settings/dialog_access.h"

namespace zn84 {

class MemoryDialog : public DialogAccess {
  public:
    // Everything the settings code can change, comparable as a whole so that
    // a caller can tell "nothing changed".
    struct State {
        std::map<int, std::string> text;  // edits and labels
        std::map<int, int> selected;      // drop-down lists: item index, -1 for none
        std::map<int, bool> enabled;
        std::map<int, bool> checked;  // radio buttons and check boxes
        bool operator==(const State&) const = default;
    };

    // `numberedEdits`: whether the number and value edits 1042 and 1043
    // exist; the real template has neither.
    explicit MemoryDialog(bool numberedEdits = false);

    bool HasControl(int id) const override;
    // A drop-down list gives its selected item's text, as the real one does.
    std::string ControlBytes(int id) const override;
    void SetControlBytes(int id, std::string_view bytes) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlChecked(int id) const override;
    void SetControlChecked(int id, bool checked) override;
    void SelectItem(int id, int index) override;

    // Shorthands; each throws std::out_of_range for a control of another kind.
    std::string& Text(int id) { return state.text.at(id); }
    const std::string& Text(int id) const { return state.text.at(id); }
    int Selected(int id) const { return state.selected.at(id); }
    bool Enabled(int id) const { return state.enabled.at(id); }
    bool Checked(int id) const { return state.checked.at(id); }

    State state;
};

}  // namespace zn84
