/*
 * Defines the rows the settings handlers run on: one ValueSetting per edit box, the two correction
 * tables with their field order, the four channel lists, the four interface buttons in two orders,
 * the four totals and the group names. InterfaceCodesText and InterfaceShownText build their
 * messages from the interface rows, so each code and button name is written down once.
 */
#include "settings/catalogue.h"

#include "res/dialog_template.h"

namespace zn84 {
namespace settings {

// The positions, start position and speeds use 12-byte stores; the start-up
// values 20-byte ones.
const ValueSetting kThrottleClosed{
    "Throttle fully closed position [us]", idc::kThrottleClosed, "tlr", "tl2 ", "tl ", 0, 12, 12};
const ValueSetting kThrottleIdle{
    "Throttle idle position [us]", idc::kThrottleIdle, "tir", "ti2 ", "ti ", 0, 12, 12};
const ValueSetting kThrottleOpen{
    "Throttle fully open position [us]", idc::kThrottleOpen, "thr", "th2 ", "th ", 0, 12, 12};
const ValueSetting kThrottleStart{
    "Throttle start position [%]", idc::kThrottleStart, "tsr", "ts2 ", "ts ", 0, 12, 12};
// Idling and max speed have no live command, so no button sends them at once; kMaxSpeed is the
// only row here with a range check.
const ValueSetting kIdlingSpeed{
    "Idling Speed [rpm]", idc::kIdlingSpeed, "isr", "is ", "", 0, 12, 12};
const ValueSetting kMaxSpeed{
    "Max Speed [rpm]", idc::kMaxSpeed, "msr", "ms ", "", kMaxSpeedLimit, 12, 12};
// From here on the rows use 20-byte stores and have no live command.
const ValueSetting kEndOfStartingMode{
    "End of Starting Mode [Revolutions]", idc::kEndOfStartingMode, "fsrr", "fsr ", "", 0, 20, 20};
const ValueSetting kFuelIncreaseRate{
    "Fuel increase rate at startup [%]", idc::kFuelIncreaseRate, "fsir", "fsi ", "", 0, 20, 20};
const ValueSetting kTrimCenter{
    "Trim center position [us]", idc::kTrimCenter, "ftr", "ft ", "", 0, 20, 20};

namespace {
// Field order is the reading order on screen, not the order of the ids.
constexpr int kHeadTempFields[] = {1018, 1019, 1021, 1020, 1022, 1023, 1024, 1033,
                                   1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032};
// Altitude fields are 13, in id order; the head-temperature list above has 16, with 1021 before
// 1020 and 1033 after 1024.
constexpr int kAltitudeFields[] = {1049, 1050, 1051, 1052, 1053, 1054, 1055,
                                   1056, 1057, 1058, 1059, 1060, 1061};
}  // namespace

const TableSetting kHeadTempCompensation{
    "Head temperature compensation", kHeadTempFields, "htar", "hta ", 100, 20};
const TableSetting kAltitudeCorrection{
    "Altitude Correction", kAltitudeFields, "har", "ha ", 100, 20};

}  // namespace settings

// List order is not id order: the starter list is 1070, fuel trim 1069.
const std::array<ChannelSetting, 4> kChannels{{
    {"Throttle", idc::kThrottleChannel, "thrcr", "thrcw "},
    {"Starter", idc::kStarterChannel, "strcr", "strcw "},
    {"Fuel trim", idc::kFuelTrimChannel, "trmcr", "trmcw "},
    {"Ignition switch", idc::kIgnitionChannel, "kilcr", "kilcw "},
}};

// S.BUS2 is code 1 while S.BUS is 5, and only PWM leaves the channel lists unused.
const std::array<InterfaceChoice, 4> kInterfaces{{
    {0, idc::kPwm, false, "PWM"},
    {1, idc::kSbus2, true, "S.BUS2"},
    {5, idc::kSbus, true, "S.BUS"},
    {2, idc::kRs485, true, "RS485"},
}};

// The kInterfaces rows with S.BUS and RS485 swapped, which puts the codes in ascending order 0, 1,
// 2, 5.
const std::array<InterfaceChoice, 4> kInterfaceWriteOrder{{
    kInterfaces[0],
    kInterfaces[1],
    kInterfaces[3],
    kInterfaces[2],
}};

const std::array<TotalRecord, 4> kTotals{{
    {"TOT", idc::kTotalTime, true, "total_operation_time"},
    {"TFC", idc::kTotalFuel, false, "total_fuel_consumption_ml"},
    {"TGE", idc::kGeneratedPower, false, "generated_electricity_w"},
    {"TPC", idc::kPowerConsumption, false, "power_consumption_w"},
}};

const std::array<SettingGroupName, 6> kSettingGroups{{
    {SettingGroup::kThrottleGroup, "throttle"},
    {SettingGroup::kSpeedGroup, "speeds"},
    {SettingGroup::kStartingGroup, "starting"},
    {SettingGroup::kTableGroup, "tables"},
    {SettingGroup::kChannelGroup, "channels"},
    {SettingGroup::kInterfaceGroup, "interface"},
}};

std::string InterfaceCodesText(bool plain) {
    std::string text;
    const auto& order = kInterfaceWriteOrder;  // code order: 0, 1, 2, 5
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Separator before entry i, so entry 0 gets none; in the non-plain form only i=3, the last
        // of four, gets " or ".
        if (i > 0) text += plain ? ", " : i + 1 == order.size() ? " or " : ", ";
        text += std::to_string(order[i].code) + (plain ? " " + std::string(order[i].name)
                                                       : " (" + std::string(order[i].name) + ")");
    }
    return text;
}

std::string InterfaceShownText(std::string_view code) {
    for (const InterfaceChoice& choice : kInterfaces) {
        // Matches only a code's exact decimal text: "5" finds S.BUS, but "05" or " 5" fall through
        // to the message below.
        if (code == std::to_string(choice.code))
            return std::string(choice.name) + " (" + std::string(code) + ")";
    }
    return "none of the four (a code without a button)";
}

}  // namespace zn84
