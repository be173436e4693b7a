#pragma once
// The controller's settings and the commands that reach them, as tables:
// which control shows each setting, its read and write commands, and the
// stores its exchanges use. The handlers are driven by these rows, so a
// command string or a control identifier is written down exactly once.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zn84 {

// A setting shown in one edit box.
struct ValueSetting {
    std::string_view label;  // the caption beside the box, used in messages
    int editId;
    std::string_view readCommand;
    std::string_view writeCommand;  // setting write, sent by Save Settings
    std::string_view liveCommand;   // sent at once by its button; empty if none
    int maxValue;                   // the only range check; 0 means none
    std::uint16_t commandStore;     // payload + NUL must fit
    std::uint16_t replyStore;
};

namespace settings {
extern const ValueSetting kThrottleClosed;
extern const ValueSetting kThrottleIdle;
extern const ValueSetting kThrottleOpen;
extern const ValueSetting kThrottleStart;
extern const ValueSetting kIdlingSpeed;
extern const ValueSetting kMaxSpeed;
extern const ValueSetting kEndOfStartingMode;
extern const ValueSetting kFuelIncreaseRate;
extern const ValueSetting kTrimCenter;
}  // namespace settings

inline constexpr int kMaxSpeedLimit = 8000;
inline constexpr std::string_view kMaxSpeedMessage = "Max Speed [rpm] is 8000rpm or less.";

// A function's channel, 1 to 24, picked in a drop-down list whose item index
// is the channel minus one.
struct ChannelSetting {
    std::string_view label;
    int comboId;
    std::string_view readCommand;
    std::string_view writeCommand;
};

inline constexpr int kChannelCount = 24;
inline constexpr std::uint16_t kChannelStore = 12;

// Throttle, Starter, Fuel trim, Ignition switch: the order of reading,
// writing and of enabling the lists.
extern const std::array<ChannelSetting, 4> kChannels;

// The command interface: one code per radio button. Codes 3 and 4 name no
// interface.
struct InterfaceChoice {
    int code;
    int radioId;
    bool channelsUsed;      // the channel lists are enabled with this interface
    std::string_view name;  // as its radio button says it
};

// PWM, S.BUS2, S.BUS, RS485: the order the buttons are set in.
extern const std::array<InterfaceChoice, 4> kInterfaces;
// PWM, S.BUS2, RS485, S.BUS: the order the write reads them in, a later
// checked button winning.
extern const std::array<InterfaceChoice, 4> kInterfaceWriteOrder;

// "0 (PWM), 1 (S.BUS2), 2 (RS485) or 5 (S.BUS)" in code order; with `plain`,
// "0 PWM, 1 S.BUS2, 2 RS485, 5 S.BUS".
std::string InterfaceCodesText(bool plain);
// The interface a code selects as its button says it, "S.BUS (5)"; a code
// without a button says so.
std::string InterfaceShownText(std::string_view code);

inline constexpr std::string_view kInterfaceLabel = "Communication I/F";
inline constexpr std::string_view kInterfaceRead = "commr";
inline constexpr std::string_view kInterfaceWrite = "commw ";
inline constexpr std::uint16_t kInterfaceStore = 12;

// A correction table: several values, one edit box each, sent as one
// payload with a blank after every value.
struct TableSetting {
    std::string_view label;
    std::span<const int> fieldIds;  // in field order (reading order on screen)
    std::string_view readCommand;
    std::string_view writeCommand;
    std::uint16_t commandStore;
    std::uint16_t replyStore;
};

// A table field read from a reply fits this many characters.
inline constexpr std::size_t kTableFieldMax = 11;

namespace settings {
extern const TableSetting kHeadTempCompensation;
extern const TableSetting kAltitudeCorrection;
}  // namespace settings

// Read-only records READ shows.
inline constexpr int kIdentificationId = 1039;
inline constexpr std::string_view kModelRead = "mr";
inline constexpr std::string_view kVersionRead = "vr";
inline constexpr std::string_view kSerialRead = "opidsnread1";

struct TotalRecord {
    std::string_view command;
    int editId;
    bool isTime;           // shown as hours : minutes : seconds, else as a count
    std::string_view key;  // its name in zn84ctl's output and in test plans
};
// TOT, TFC, TGE, TPC in reading order.
extern const std::array<TotalRecord, 4> kTotals;

// Commands that are not settings.
inline constexpr std::string_view kThrottleReturn = "tf";
inline constexpr std::string_view kStoreSettings = "ppw9417";
inline constexpr std::string_view kInitializeSettings = "ppi9417";
inline constexpr std::string_view kBuzzerOff = "bzoff";
inline constexpr std::uint16_t kOneShotReplyStore = 12;

// Numbered 16-bit values, reached only through command ids.
inline constexpr std::string_view kNumberedRead = "ptr ";
inline constexpr std::string_view kNumberedWrite = "ptw ";
inline constexpr int kNumberEditId = 1042;
inline constexpr int kNumberValueEditId = 1043;
inline constexpr std::uint16_t kNumberedStore = 20;

// The groups `--only` names, so that one word picks related settings. Every
// setting belongs to exactly one (its row in the settings file's key table
// says which).
enum class SettingGroup {
    kThrottleGroup,
    kSpeedGroup,
    kStartingGroup,
    kTableGroup,
    kChannelGroup,
    kInterfaceGroup,
};
struct SettingGroupName {
    SettingGroup group;
    std::string_view name;
};
extern const std::array<SettingGroupName, 6> kSettingGroups;

inline constexpr std::string_view kSaveQuestion = "Save settings ?";
inline constexpr std::string_view kInitializeQuestion = "Initialize settings ?";

}  // namespace zn84
