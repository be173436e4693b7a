/*
 * Turns the template table into the in-memory DLGTEMPLATEEX that DialogBoxIndirectParamW reads: a
 * header, then one item per control. BuildDialogTemplateEx writes everything as 16-bit words into
 * a vector through the Put helpers, which emit DWORDs low word first, signed shorts and
 * zero-terminated UTF-16 strings. ClassOf maps each control kind to a predefined class atom, a
 * style and an extended style. CreationOrder fixes the item order, and FitCaptions relies on that
 * same order to pair child windows with template entries.
 */
#include "win32/dialog_template_win32.h"

#include <algorithm>

#include "win32/wide_text.h"

namespace zn84::win32 {
namespace {

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kComboAtom = 0x0085;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

void PutWord(std::vector<WORD>& out, WORD w) { out.push_back(w); }

// The low word goes first, the little-endian layout in which the template's DWORD fields are read.
void PutDword(std::vector<WORD>& out, DWORD d) {
    out.push_back(LOWORD(d));
    out.push_back(HIWORD(d));
}

// Going through short lets a negative coordinate wrap to its two's-complement word, for example -3
// becomes 0xFFFD.
void PutShort(std::vector<WORD>& out, int v) {
    out.push_back(static_cast<WORD>(static_cast<short>(v)));
}

// Writes one WORD per wchar_t, which is UTF-16 on Windows, then the terminating zero word.
void PutString(std::vector<WORD>& out, std::wstring_view text) {
    for (wchar_t c : text) out.push_back(static_cast<WORD>(c));
    out.push_back(0);
}

// An odd count of WORDs means a 2-byte offset, so one padding word puts the next item on a DWORD
// boundary.
void AlignDword(std::vector<WORD>& out) {
    if (out.size() % 2 != 0) out.push_back(0);
}

// kNoControlId never counts as a tab stop, so unaddressed controls are never matched against the
// tab order.
bool IsTabStop(const DialogTemplate& tpl, int id) {
    return id != kNoControlId &&
           std::find(tpl.tab_order.begin(), tpl.tab_order.end(), id) != tpl.tab_order.end();
}

}  // namespace

ControlClass ClassOf(const ControlTemplate& c) {
    const bool right = c.align == TextAlign::kRight;
    switch (c.kind) {
        case ControlKind::kPushButton:
            return {kButtonAtom, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case ControlKind::kNumberEdit:
            // ES_RIGHT beside WS_EX_RIGHT: the extended flag is the
            // template's, the style bit is what the edit documents.
            return {kEditAtom,
                    kChild | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_RIGHT,
                    WS_EX_RIGHT};
        case ControlKind::kDisplayEdit:
            // Display edits take their alignment from the template: left unless align is kRight,
            // with WS_EX_RIGHT only in the right case.
            return {kEditAtom,
                    kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_MULTILINE |
                        (right ? ES_RIGHT : ES_LEFT),
                    right ? static_cast<DWORD>(WS_EX_RIGHT) : 0};
        case ControlKind::kDropDownCombo:
            return {kComboAtom, kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN, 0};
        case ControlKind::kDropDownList:
            return {kComboAtom, kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                    WS_EX_RTLREADING};
        case ControlKind::kCheckBox:
            return {kButtonAtom, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        case ControlKind::kRadioButton:
            return {kButtonAtom, kChild | BS_AUTORADIOBUTTON, 0};
        case ControlKind::kGroupBox:
            return {kButtonAtom, kChild | BS_GROUPBOX, 0};
        case ControlKind::kLabel:
            return {kStaticAtom, kChild | WS_GROUP | SS_LEFT, 0};
        case ControlKind::kLabelRight:
            return {kStaticAtom, kChild | WS_GROUP | SS_RIGHT, 0};
        case ControlKind::kLabelSimple:
            return {kStaticAtom, kChild | WS_GROUP | SS_LEFTNOWORDWRAP, 0};
    }
    // Reached only for a kind value outside the enumerators above, which becomes a plain static.
    return {kStaticAtom, kChild, 0};
}

std::vector<std::size_t> CreationOrder(const DialogTemplate& tpl) {
    const auto& controls = tpl.controls;
    std::vector<std::size_t> order;
    order.reserve(controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind == ControlKind::kGroupBox) order.push_back(i);
    }
    // Tab stops follow tab_order, not the table's order, and an id missing from the table adds
    // nothing.
    for (int id : tpl.tab_order) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (controls[i].id == id) order.push_back(i);
        }
    }
    // The remaining controls keep their table order relative to one another.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != ControlKind::kGroupBox && !IsTabStop(tpl, controls[i].id)) {
            order.push_back(i);
        }
    }
    return order;
}

std::vector<WORD> BuildDialogTemplateEx(const DialogTemplate& tpl) {
    const std::vector<std::size_t> order = CreationOrder(tpl);
    std::vector<WORD> out;
    out.reserve(4096);
    PutWord(out, 1);       // dlgVer
    PutWord(out, 0xFFFF);  // signature: extended template
    PutDword(out, 0);      // helpID
    PutDword(out, kDialogExStyle);
    PutDword(out, kDialogStyle);
    // cDlgItems must equal the number of items written below, and both come from order.
    PutWord(out, static_cast<WORD>(order.size()));
    PutShort(out, 0);
    PutShort(out, 0);
    PutShort(out, tpl.width);
    PutShort(out, tpl.height);
    PutWord(out, 0);  // no menu
    PutWord(out, 0);  // the standard dialog class
    PutString(out, Widen(tpl.caption));
    // These font fields belong in the header only because kDialogStyle carries DS_SHELLFONT.
    PutWord(out, static_cast<WORD>(tpl.font_points));
    PutWord(out, FW_NORMAL);
    PutWord(out, 0x0100);  // italic FALSE, charset DEFAULT_CHARSET (1)
    PutString(out, Widen(tpl.font_face));

    for (std::size_t index : order) {
        const ControlTemplate& c = tpl.controls[index];
        const ControlClass cls = ClassOf(c);
        // Each item must start DWORD-aligned, and the previous caption string may leave an odd
        // count.
        AlignDword(out);
        PutDword(out, 0);  // helpID
        PutDword(out, cls.ex_style);
        PutDword(out, cls.style);
        PutShort(out, c.x);
        PutShort(out, c.y);
        PutShort(out, c.width);
        PutShort(out, c.height);
        PutDword(out, static_cast<DWORD>(c.id));  // -1 for the unaddressed
        // 0xFFFF followed by an atom names the class by ordinal instead of by a string.
        PutWord(out, 0xFFFF);
        PutWord(out, cls.atom);
        PutString(out, Widen(c.caption));
        // extraCount is zero, so no creation data follows the caption.
        PutWord(out, 0);  // no creation data
    }
    return out;
}

}  // namespace zn84::win32
