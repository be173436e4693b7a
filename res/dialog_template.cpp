/*
 * The main dialog as constant data: each control's id, kind, caption, position, size and text
 * alignment, the items of its drop-down controls and the tab order, joined into one DialogTemplate
 * that MainDialogTemplate returns. All of it is constexpr, and static_asserts check the hand-typed
 * tables at compile time: unique ids, every tab stop in the tab order exactly once and nothing
 * else there, and each row's id, alignment and items agreeing with its kind. FindControl and
 * FindComboItems look up by id in any template at run time, returning null or an empty span when
 * there is no match.
 */
#include "res/dialog_template.h"

#include <algorithm>
#include <array>

#include "zn84/version.h"

namespace zn84 {
namespace {

// Short names keep each row of the table on one line.
constexpr auto kPush = ControlKind::kPushButton;
constexpr auto kNumber = ControlKind::kNumberEdit;
constexpr auto kDisplay = ControlKind::kDisplayEdit;
constexpr auto kCombo = ControlKind::kDropDownCombo;
constexpr auto kList = ControlKind::kDropDownList;
constexpr auto kCheck = ControlKind::kCheckBox;
constexpr auto kRadio = ControlKind::kRadioButton;
constexpr auto kGroup = ControlKind::kGroupBox;
constexpr auto kText = ControlKind::kLabel;
constexpr auto kTextRight = ControlKind::kLabelRight;
constexpr auto kTextSimple = ControlKind::kLabelSimple;
constexpr auto L = TextAlign::kLeft;
constexpr auto R = TextAlign::kRight;
// The id of controls no code addresses; many rows share it, so it can never stand for one control.
constexpr int kNone = kNoControlId;

// Reading order, area by area. The builder stacks group boxes underneath
// everything else, so the order here only decides creation order.
constexpr std::array kControls = std::to_array<ControlTemplate>({
    // Port and the commands that need no settings.
    {1001, kCombo, "", 7, 9, 48, 30, L},
    {1002, kPush, "Open", 7, 25, 50, 14, L},
    {1003, kPush, "Close", 7, 43, 50, 14, L},
    {1011, kPush, "READ", 7, 61, 50, 14, L},
    {2, kPush, "Exit", 7, 79, 50, 14, L},

    // Command interface.
    {kNone, kGroup, "   Communication I/F ", 15, 98, 116, 84, L},
    {1086, kRadio, "PWM", 25, 114, 32, 10, L},
    {1089, kRadio, "S.BUS2", 25, 131, 35, 10, L},
    {1087, kRadio, "S.BUS", 25, 148, 35, 10, L},
    {1088, kRadio, "RS485", 25, 166, 37, 10, L},

    // Channel selection.
    {kNone, kGroup, "Ch.selection ( S.BUS or RS485 )", 15, 191, 115, 111, L},
    {kNone, kTextRight, "Throttle", 38, 211, 32, 8, R},
    {1068, kList, "", 73, 209, 37, 30, L},
    {kNone, kTextRight, "Starter", 38, 234, 32, 8, R},
    {1070, kList, "", 73, 232, 37, 30, L},
    {kNone, kTextRight, "Fuel trim", 37, 258, 32, 8, R},
    {1069, kList, "", 73, 255, 37, 30, L},
    {kNone, kTextRight, "Ignition switch", 15, 281, 55, 8, R},
    {1071, kList, "", 73, 278, 37, 30, L},

    // Identification line, replaced by READ.
    {1039, kTextSimple, "00000  0000  00000000", 10, 305, 107, 8, L},

    // Single settings.
    {kNone, kText, "Throttle fully closed position [us]", 152, 16, 112, 8, L},
    {1004, kNumber, "", 274, 10, 40, 14, R},
    {kNone, kText, "Throttle idle position [us]", 152, 34, 83, 8, L},
    {1005, kNumber, "", 274, 28, 40, 14, R},
    {kNone, kText, "Throttle fully open position [us]", 152, 52, 103, 8, L},
    {1006, kNumber, "", 274, 46, 40, 14, R},
    {kNone, kText, "Throttle start position [%]", 152, 70, 84, 8, L},
    {1010, kNumber, "", 274, 64, 40, 14, R},
    {kNone, kText, "Idling Speed [rpm]", 152, 87, 84, 8, L},
    {1046, kNumber, "", 274, 82, 40, 14, R},
    {kNone, kText, "Max Speed [rpm]", 152, 105, 84, 8, L},
    {1083, kNumber, "", 274, 100, 40, 14, R},
    {kNone, kText, "End of Starting Mode [Revolutions]", 152, 123, 114, 8, L},
    {1007, kNumber, "", 274, 118, 40, 14, R},
    {kNone, kText, "Fuel increase rate at startup [%]", 152, 140, 108, 8, L},
    {1008, kNumber, "", 274, 136, 40, 14, R},
    {kNone, kText, "Trim center position [us]", 152, 159, 80, 8, L},
    {1009, kNumber, "", 274, 155, 40, 14, R},

    // Live throttle commands beside the first three settings.
    {1012, kPush, "Th_CLOSE", 329, 10, 61, 14, L},
    {1014, kPush, "Th_IDOL", 329, 28, 61, 14, L},
    {1013, kPush, "Th_OPEN", 329, 46, 61, 14, L},

    // Head temperature compensation table.
    {kNone, kText, "Head temperature compensation", 152, 177, 108, 8, L},
    {1018, kNumber, "", 152, 189, 30, 14, R},
    {1019, kNumber, "", 194, 189, 30, 14, R},
    {1021, kNumber, "", 235, 189, 30, 14, R},
    {1020, kNumber, "", 276, 189, 30, 14, R},
    {1022, kNumber, "", 317, 189, 29, 14, R},
    {1023, kNumber, "", 359, 189, 29, 14, R},
    {1024, kNumber, "", 152, 207, 30, 14, R},
    {1033, kNumber, "", 194, 207, 30, 14, R},
    {1025, kNumber, "", 235, 207, 30, 14, R},
    {1026, kNumber, "", 276, 207, 30, 14, R},
    {1027, kNumber, "", 317, 207, 30, 14, R},
    {1028, kNumber, "", 359, 207, 29, 14, R},
    {1029, kNumber, "", 152, 225, 30, 14, R},
    {1030, kNumber, "", 194, 225, 30, 14, R},
    {1031, kNumber, "", 235, 225, 30, 14, R},
    {1032, kNumber, "", 276, 225, 30, 14, R},

    // Altitude correction table.
    {kNone, kText, "Altitude Correction", 152, 248, 144, 8, L},
    {1049, kNumber, "", 153, 260, 40, 14, R},
    {1050, kNumber, "", 202, 260, 40, 14, R},
    {1051, kNumber, "", 251, 260, 40, 14, R},
    {1052, kNumber, "", 300, 260, 40, 14, R},
    {1053, kNumber, "", 349, 260, 40, 14, R},
    {1054, kNumber, "", 153, 278, 40, 14, R},
    {1055, kNumber, "", 202, 278, 40, 14, R},
    {1056, kNumber, "", 251, 278, 40, 14, R},
    {1057, kNumber, "", 300, 278, 40, 14, R},
    {1058, kNumber, "", 349, 278, 40, 14, R},
    {1059, kNumber, "", 153, 296, 40, 14, R},
    {1060, kNumber, "", 202, 296, 40, 14, R},
    {1061, kNumber, "", 251, 296, 40, 14, R},

    // Commands that need an open port.
    {1015, kPush, "Th_RETURN", 411, 10, 50, 14, L},
    {1048, kPush, "BUZZ OFF", 412, 29, 50, 14, L},
    {1016, kPush, "Save Settings", 475, 10, 66, 14, L},
    {1017, kPush, "Initialize Settings", 476, 29, 66, 14, L},

    // Monitor.
    {1040, kDisplay, "", 413, 52, 182, 189, L},
    {1041, kPush, "MONITOR", 606, 52, 50, 14, L},
    {kNone, kGroup, "Sensor", 602, 120, 70, 122, L},
    {1075, kCheck, "Current1", 615, 135, 45, 10, L},
    {1076, kCheck, "Current2", 615, 148, 45, 10, L},
    {1077, kCheck, "Current3", 615, 161, 45, 10, L},
    {1078, kCheck, "Current4", 615, 174, 45, 10, L},
    {1079, kCheck, "Voltage1", 615, 187, 44, 10, L},
    {1080, kCheck, "Voltage2", 615, 200, 44, 10, L},
    {1081, kCheck, "Fuel level1", 615, 213, 50, 10, L},
    {1082, kCheck, "Fuel level2", 615, 226, 50, 10, L},

    // Power and running totals.
    {kNone, kText, "Generated electricity [W]", 413, 246, 108, 10, L},
    {1066, kDisplay, "", 413, 257, 81, 14, R},
    {kNone, kText, "Power consumption [W]", 512, 246, 96, 10, L},
    {1067, kDisplay, "", 512, 257, 81, 14, R},
    {kNone, kText, "Total operation time [h:m:s]", 413, 279, 108, 10, L},
    {1065, kDisplay, "", 413, 290, 81, 14, R},
    {kNone, kText, "Total fuel consumption [ml]", 512, 280, 96, 10, L},
    {1064, kNumber, "", 512, 290, 81, 14, R},
});

// The items of the port combo, 1001.
constexpr std::array<std::string_view, 20> kPortItems = {
    "COM1",  "COM2",  "COM3",  "COM4",  "COM5",  "COM6",  "COM7",  "COM8",  "COM9",  "COM10",
    "COM11", "COM12", "COM13", "COM14", "COM15", "COM16", "COM17", "COM18", "COM19", "COM20",
};

// A channel's index in the list is its number minus one.
constexpr std::array<std::string_view, 24> kChannelItems = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12",
    "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24",
};

// Exactly the combo and list controls have items here; RowsAreConsistent checks both ways, so an
// entry for another kind, or a list without one, stops the build.
constexpr std::array<ComboItems, 5> kComboItems = {{
    {1001, kPortItems},
    {1068, kChannelItems},
    {1069, kChannelItems},
    {1070, kChannelItems},
    {1071, kChannelItems},
}};

// Not the reading order: 1083 comes last and the channel lists go by number.
constexpr std::array kTabOrder = std::to_array<int>({
    1001, 1002, 1003, 1011, 2,    1004, 1005, 1006, 1010, 1046, 1007, 1008, 1009, 1018,
    1019, 1021, 1020, 1022, 1023, 1024, 1033, 1025, 1026, 1027, 1028, 1029, 1030, 1031,
    1032, 1012, 1014, 1013, 1015, 1016, 1017, 1041, 1040, 1048, 1049, 1050, 1051, 1052,
    1053, 1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1064, 1065, 1066, 1067, 1068,
    1069, 1070, 1071, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1082, 1083,
});

// A linear search usable in constant expressions, so the checks below can run in static_assert.
// kNoControlId yields null because it would match an arbitrary row.
constexpr const ControlTemplate* Find(int id) {
    if (id == kNoControlId) return nullptr;
    for (const ControlTemplate& c : kControls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// The table is typed in by hand; these checks catch a slip at compile time
// instead of as a dead button at run time.
constexpr bool IdsAreUnique() {
    // Every pair is compared once, j after i. Rows with kNoControlId are left out because many of
    // them share it; checking only the first of the pair is enough, since equal ids share that
    // value.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        for (std::size_t j = i + 1; j < kControls.size(); ++j) {
            if (kControls[i].id != kNoControlId && kControls[i].id == kControls[j].id) return false;
        }
    }
    return true;
}

// Both directions: each tab-order entry names an existing tab-stop control and appears once, and
// each tab-stop control appears in the tab order once. A button added to kControls but left out of
// kTabOrder fails the second loop.
constexpr bool TabOrderCoversEveryTabStop() {
    for (int id : kTabOrder) {
        const ControlTemplate* c = Find(id);
        if (c == nullptr || !IsTabStopKind(c->kind)) return false;
        if (std::count(kTabOrder.begin(), kTabOrder.end(), id) != 1) return false;
    }
    for (const ControlTemplate& c : kControls) {
        if (IsTabStopKind(c.kind) && std::count(kTabOrder.begin(), kTabOrder.end(), c.id) != 1) {
            return false;
        }
    }
    return true;
}

constexpr bool RowsAreConsistent() {
    for (const ControlTemplate& c : kControls) {
        // Only group boxes and the two plain label kinds may go without an id; the simple label,
        // 1039, is addressed and so has one.
        const bool addressed = c.kind != kGroup && c.kind != kText && c.kind != kTextRight;
        if (addressed && c.id == kNoControlId) return false;
        // Number edits and right-aligned labels must be right-aligned, and the other two label
        // kinds left-aligned, so the alignment column cannot contradict the kind.
        if (c.kind == kNumber && c.align != R) return false;
        if (c.kind == kTextRight && c.align != R) return false;
        if ((c.kind == kText || c.kind == kTextSimple) && c.align != L) return false;
        const bool has_items = std::any_of(kComboItems.begin(), kComboItems.end(),
                                           [&](const ComboItems& i) { return i.id == c.id; });
        if (has_items != (c.kind == kCombo || c.kind == kList)) return false;
        // A zero or negative size would make an invisible control.
        if (c.width <= 0 || c.height <= 0) return false;
    }
    return true;
}

// A failing check stops the build instead of leaving a dead control at run time.
static_assert(IdsAreUnique());
static_assert(TabOrderCoversEveryTabStop());
static_assert(RowsAreConsistent());

// The caption comes from the version header; the tables are held by reference to the arrays above,
// which last for the whole program.
constexpr DialogTemplate kMainDialog{
    ZN84_PRODUCT_AND_VERSION, "MS Shell Dlg", 8, 681, 321, kControls, kComboItems, kTabOrder,
};

}  // namespace

// Returns the one static instance; the reference stays valid for the whole program.
const DialogTemplate& MainDialogTemplate() { return kMainDialog; }

// Works on any template, not only the main one. kNoControlId is refused first, since many controls
// share it and the first match would be arbitrary.
const ControlTemplate* FindControl(const DialogTemplate& tpl, int id) {
    if (id == kNoControlId) return nullptr;
    auto it = std::find_if(tpl.controls.begin(), tpl.controls.end(),
                           [id](const ControlTemplate& c) { return c.id == id; });
    return it == tpl.controls.end() ? nullptr : &*it;
}

// An id that is missing, or that belongs to a control without items, gives an empty span, so
// callers need no separate check.
std::span<const std::string_view> FindComboItems(const DialogTemplate& tpl, int id) {
    for (const ComboItems& c : tpl.combo_items) {
        if (c.id == id) return c.items;
    }
    return {};
}

}  // namespace zn84
