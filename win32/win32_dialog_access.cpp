/*
 * Carries the core's control reads and writes to the attached dialog by control identifier. Texts
 * pass through WindowText and the wide_text conversions, as bytes or as UTF-8 depending on the
 * call. Check, enable and selection states use button and combo box messages directly.
 */
#include "win32/win32_dialog_access.h"

#include <string>

#include "win32/wide_text.h"

namespace zn84::win32 {

bool Win32DialogAccess::HasControl(int id) const { return GetDlgItem(dialog_, id) != nullptr; }

namespace {

std::wstring WindowText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control reads as empty text.
    if (control == nullptr) return {};
    // The length leaves out the terminator, so one more unit is allocated. The copied count then
    // trims the string, which may be shorter than the reported length.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    const UINT n = GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()));
    text.resize(n);
    return text;
}

}  // namespace

std::string Win32DialogAccess::ControlBytes(int id) const {
    return TextToBytes(WindowText(dialog_, id));
}

std::string Win32DialogAccess::ControlUtf8(int id) const { return Narrow(WindowText(dialog_, id)); }

void Win32DialogAccess::SetControlUtf8(int id, std::string_view utf8) {
    SetDlgItemTextW(dialog_, id, Widen(utf8).c_str());
}

void Win32DialogAccess::SetControlBytes(int id, std::string_view bytes) {
    SetDlgItemTextW(dialog_, id, BytesToText(bytes).c_str());
}

void Win32DialogAccess::EnableControl(int id, bool enable) {
    // A missing control is skipped.
    if (HWND control = GetDlgItem(dialog_, id)) EnableWindow(control, enable ? TRUE : FALSE);
}

bool Win32DialogAccess::IsControlChecked(int id) const {
    // Unchecked and indeterminate both read as false.
    return SendDlgItemMessageW(dialog_, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32DialogAccess::SetControlChecked(int id, bool checked) {
    SendDlgItemMessageW(dialog_, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32DialogAccess::SelectItem(int id, int index) {
    HWND control = GetDlgItem(dialog_, id);
    if (control == nullptr) return;
    const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
    // CB_SETCURSEL with -1 clears the selection; so does any index the list
    // does not have, as the interface promises.
    const WPARAM pick =
        index >= 0 && index < count ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1);
    // With three items, indexes 0 to 2 select one, while 3 or -1 both send -1 and leave nothing
    // selected.
    SendMessageW(control, CB_SETCURSEL, pick, 0);
}

}  // namespace zn84::win32
