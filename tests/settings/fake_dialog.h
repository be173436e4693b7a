#pragma once
// The controls of dialog template 102 as plain maps, for driving the settings
// code without a window. Starts as the real dialog does: every control
// enabled, the template's texts, no radio button checked, no list selection.
#include <map>
#include <string>
#include <string_view>

#include "res/dialog_template.h"
#include "settings/dialog_access.h"

namespace zn84::test {

class FakeDialog : public DialogAccess {
  public:
    // Everything a handler can change, comparable as a whole so that a test
    // can say "nothing changed".
    struct State {
        std::map<int, std::string> text;  // edits and labels
        std::map<int, int> selected;      // drop-down lists: item index, -1 for none
        std::map<int, bool> enabled;
        std::map<int, bool> checked;  // radio buttons and check boxes
        bool operator==(const State&) const = default;
    };

    // `numberedEdits`: whether the number and value edits 1042 and 1043
    // exist; the real template has neither.
    explicit FakeDialog(bool numberedEdits = false) {
        for (const ControlTemplate& c : MainDialogTemplate().controls) {
            if (c.id == kNoControlId) continue;
            state.enabled[c.id] = true;
            switch (c.kind) {
                case ControlKind::kDropDownList:
                    state.selected[c.id] = -1;
                    break;
                case ControlKind::kRadioButton:
                case ControlKind::kCheckBox:
                    state.checked[c.id] = false;
                    break;
                default:
                    state.text[c.id] = std::string(c.caption);
            }
        }
        if (numberedEdits) {
            for (int id : {1042, 1043}) {
                state.enabled[id] = true;
                state.text[id];
            }
        }
    }

    bool HasControl(int id) const override { return state.enabled.contains(id); }

    std::string ControlBytes(int id) const override {
        if (const auto it = state.selected.find(id); it != state.selected.end()) {
            // The items are "1" to "24": a list shows its index plus one.
            return it->second >= 0 ? std::to_string(it->second + 1) : std::string();
        }
        const auto it = state.text.find(id);
        return it != state.text.end() ? it->second : std::string();
    }

    void SetControlBytes(int id, std::string_view bytes) override {
        if (state.text.contains(id)) state.text[id] = std::string(bytes);
    }

    void EnableControl(int id, bool enable) override {
        if (HasControl(id)) state.enabled[id] = enable;
    }

    bool IsControlChecked(int id) const override {
        const auto it = state.checked.find(id);
        return it != state.checked.end() && it->second;
    }

    void SetControlChecked(int id, bool checked) override {
        if (state.checked.contains(id)) state.checked[id] = checked;
    }

    void SelectItem(int id, int index) override {
        if (state.selected.contains(id)) state.selected[id] = index >= 0 && index < 24 ? index : -1;
    }

    // Shorthands for setting up a case.
    std::string& Text(int id) { return state.text.at(id); }
    const std::string& Text(int id) const { return state.text.at(id); }
    int Selected(int id) const { return state.selected.at(id); }
    bool Enabled(int id) const { return state.enabled.at(id); }
    bool Checked(int id) const { return state.checked.at(id); }

    State state;
};

}  // namespace zn84::test
