/*
 * Keeps the main dialog's controls as maps in memory behind DialogAccess. The constructor seeds
 * State from the main dialog template, and each override then reads or writes only the map for its
 * control's kind, ignoring ids that map lacks. A read of a drop-down list turns its stored index
 * back into the template's item text.
 */
#include "settings/memory_dialog.h"

#include "res/dialog_template.h"

namespace zn84 {

MemoryDialog::MemoryDialog(bool numberedEdits) {
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
        // Controls without an id cannot be addressed, so they get no entry.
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
                // Every other kind, edits and labels among them, starts with its template caption
                // as its text.
                state.text[c.id] = std::string(c.caption);
        }
    }
    if (numberedEdits) {
        for (int id : {1042, 1043}) {
            state.enabled[id] = true;
            // operator[] inserts an empty text, so ControlBytes and SetControlBytes treat both ids
            // as edits.
            state.text[id];
        }
    }
}

bool MemoryDialog::HasControl(int id) const { return state.enabled.contains(id); }

std::string MemoryDialog::ControlBytes(int id) const {
    if (const auto it = state.selected.find(id); it != state.selected.end()) {
        const auto items = FindComboItems(MainDialogTemplate(), id);
        const int index = it->second;
        return index >= 0 && static_cast<std::size_t>(index) < items.size()
                   ? std::string(items[static_cast<std::size_t>(index)])
                   : std::string();
    }
    const auto it = state.text.find(id);
    return it != state.text.end() ? it->second : std::string();
}

void MemoryDialog::SetControlBytes(int id, std::string_view bytes) {
    // A drop-down list has no text entry, so bytes written to it are dropped.
    if (state.text.contains(id)) state.text[id] = std::string(bytes);
}

void MemoryDialog::EnableControl(int id, bool enable) {
    if (HasControl(id)) state.enabled[id] = enable;
}

bool MemoryDialog::IsControlChecked(int id) const {
    const auto it = state.checked.find(id);
    return it != state.checked.end() && it->second;
}

void MemoryDialog::SetControlChecked(int id, bool checked) {
    if (state.checked.contains(id)) state.checked[id] = checked;
}

void MemoryDialog::SelectItem(int id, int index) {
    if (!state.selected.contains(id)) return;
    const auto count = FindComboItems(MainDialogTemplate(), id).size();
    // An index outside the template's items clears the selection: 5 on a three-item list stores
    // -1.
    state.selected[id] = index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

}  // namespace zn84
