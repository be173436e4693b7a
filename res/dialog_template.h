#pragma once
// Dialog template 102, the tool's only window, as plain data: the frame, every
// control with its identifier, kind, caption and place in dialog units, the
// combo-box items and the tab order. The Qt builder in app/ turns it into
// widgets; nothing here knows about Qt, so the layout can be checked without a
// display.
#include <span>
#include <string_view>

namespace zn84 {

enum class ControlKind {
    kPushButton,
    kNumberEdit,     // single line, right-aligned, typing limited to digits
    kDisplayEdit,    // multi-line, no scroll bars, alignment from the row
    kDropDownCombo,  // editable text plus a list
    kDropDownList,   // picks from its list only
    kCheckBox,
    kRadioButton,  // never a tab stop; all radio buttons form one group
    kGroupBox,     // a frame only: the controls "inside" are siblings
    kLabel,
    kLabelRight,
    kLabelSimple,  // single line, never wraps
};

enum class TextAlign { kLeft, kRight };

// Labels and group boxes that nothing addresses have no identifier.
inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view caption;  // initial text; empty for edits and combo boxes
    int x, y, width, height;   // dialog units from the client area's top-left corner;
                               // a combo box's height includes its dropped-down list
    TextAlign align;           // used by edits and labels
};

struct ComboItems {
    int id;
    std::span<const std::string_view> items;  // in list order, unsorted
};

struct DialogTemplate {
    std::string_view caption;
    std::string_view font_face;  // the template's face name, kept for reference
    int font_points;
    int width, height;  // client area, dialog units
    std::span<const ControlTemplate> controls;
    std::span<const ComboItems> combo_items;
    std::span<const int> tab_order;  // every tab stop, in the order Tab visits them
};

// The template of the main dialog.
const DialogTemplate& MainDialogTemplate();

// The row of `id` in `tpl`, or nullptr. Never finds kNoControlId.
const ControlTemplate* FindControl(const DialogTemplate& tpl, int id);

// The items of combo box `id` in `tpl`; empty when it has none.
std::span<const std::string_view> FindComboItems(const DialogTemplate& tpl, int id);

// True for the kinds a Tab press can land on.
constexpr bool IsTabStopKind(ControlKind kind) {
    switch (kind) {
        case ControlKind::kPushButton:
        case ControlKind::kNumberEdit:
        case ControlKind::kDisplayEdit:
        case ControlKind::kDropDownCombo:
        case ControlKind::kDropDownList:
        case ControlKind::kCheckBox:
            return true;
        case ControlKind::kRadioButton:
        case ControlKind::kGroupBox:
        case ControlKind::kLabel:
        case ControlKind::kLabelRight:
        case ControlKind::kLabelSimple:
            return false;
    }
    return false;
}

// Identifiers of the controls the handlers address one by one. The two
// setting tables (head temperature 1018..1033, altitude 1049..1061) are
// addressed by their own code, which knows their order.
namespace idc {
inline constexpr int kExit = 2;  // the cancel command
inline constexpr int kPort = 1001;
inline constexpr int kOpen = 1002;
inline constexpr int kClose = 1003;
inline constexpr int kThrottleClosed = 1004;
inline constexpr int kThrottleIdle = 1005;
inline constexpr int kThrottleOpen = 1006;
inline constexpr int kEndOfStartingMode = 1007;
inline constexpr int kFuelIncreaseRate = 1008;
inline constexpr int kTrimCenter = 1009;
inline constexpr int kThrottleStart = 1010;
inline constexpr int kRead = 1011;
inline constexpr int kThClose = 1012;
inline constexpr int kThOpen = 1013;
inline constexpr int kThIdle = 1014;
inline constexpr int kThReturn = 1015;
inline constexpr int kSaveSettings = 1016;
inline constexpr int kInitializeSettings = 1017;
inline constexpr int kIdentification = 1039;
inline constexpr int kMonitorText = 1040;
inline constexpr int kMonitor = 1041;
inline constexpr int kIdlingSpeed = 1046;
inline constexpr int kBuzzOff = 1048;
inline constexpr int kTotalFuel = 1064;
inline constexpr int kTotalTime = 1065;
inline constexpr int kGeneratedPower = 1066;
inline constexpr int kPowerConsumption = 1067;
inline constexpr int kThrottleChannel = 1068;
inline constexpr int kFuelTrimChannel = 1069;
inline constexpr int kStarterChannel = 1070;
inline constexpr int kIgnitionChannel = 1071;
inline constexpr int kCurrent1 = 1075;
inline constexpr int kCurrent2 = 1076;
inline constexpr int kCurrent3 = 1077;
inline constexpr int kCurrent4 = 1078;
inline constexpr int kVoltage1 = 1079;
inline constexpr int kVoltage2 = 1080;
inline constexpr int kFuelLevel1 = 1081;
inline constexpr int kFuelLevel2 = 1082;
inline constexpr int kMaxSpeed = 1083;
inline constexpr int kPwm = 1086;
inline constexpr int kSbus = 1087;
inline constexpr int kRs485 = 1088;
inline constexpr int kSbus2 = 1089;
}  // namespace idc

}  // namespace zn84
