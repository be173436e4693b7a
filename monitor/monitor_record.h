#pragma once
// One sample of the controller's live values: the 25 fields of a "MON" reply,
// how they decode, and how they are shown and logged. Pure text work.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace zn84 {

// The command that asks for one sample.
inline constexpr std::string_view kMonitorCommand = "MON";

inline constexpr std::size_t kMonitorFieldCount = 25;
inline constexpr std::size_t kSensorCount = 8;
inline constexpr std::size_t kFirstSensorField = 13;  // field 14, 0-based

// Whether field `i` is a sensor left out when only `sensors` are shown.
inline bool SensorLeftOut(std::size_t i, std::bitset<kSensorCount> sensors) {
    return i >= kFirstSensorField && i < kFirstSensorField + kSensorCount &&
           !sensors.test(i - kFirstSensorField);
}

// How a field's value is written.
enum class ValueForm {
    kInt16,   // 6-character signed field
    kTenths,  // "   %.1f" of the value / 10
    kUInt32,  // 11-character unsigned field
    kHms,     // hours : minutes : seconds
};

// Which quantities share a chart (and a scale) wherever they are drawn, in
// the order they are drawn. A lifetime total has a group of its own: its
// numbers are far above those of one run.
enum class MonitorGroup {
    kTemperatures,
    kSpeeds,
    kVoltages,
    kCurrents,
    kPressures,
    kPercentages,
    kPower,
    kFuel,
    kTimes,
    kPulseWidths,
    kLifetimeTime,
    kLifetimeFuel,
};
inline constexpr std::size_t kMonitorGroupCount = 12;
std::string_view MonitorGroupName(MonitorGroup group);

struct MonitorField {
    std::string_view label;  // in the monitor box, before its TAB; empty for the summary fields
    int digits;              // 4 (signed 16-bit) or 8 (unsigned 32-bit)
    ValueForm form;
    std::string_view suffix;  // after the value in the monitor box (Latin-1 bytes)
    int sensorBox;            // the check box that selects it, 0 when always shown
    int summaryBox;           // the box it fills, 0 for none
    // The quantity as every other front end names it: one shown name and
    // unit (UTF-8) whichever log it was read from. The data log's header
    // keeps its own text; readers map its columns to these.
    std::string_view name;
    std::string_view unit;     // "h:m:s" for a time written as hours : minutes : seconds
    std::string_view key;      // short column key (zn84ctl's table)
    std::string_view csvName;  // zn84ctl's CSV header names it "csvName [unit]"
    MonitorGroup group;
};

// Fields 1 to 25 in reply order.
extern const std::array<MonitorField, kMonitorFieldCount> kMonitorFields;

// The field whose key is `key` ("head_C"), or -1.
int MonitorFieldByKey(std::string_view key);

// How many of the field's own steps make one of its shown units: 10 for a
// value sent in tenths, 1 for the rest (a time counts seconds).
double MonitorStepsPerUnit(const MonitorField& field);

struct MonitorRecord {
    // Each field's bits: 16-bit fields hold their pattern in the low 16 bits.
    std::array<std::uint32_t, kMonitorFieldCount> values{};
    // False when the payload ended before field 25; the missing fields are 0.
    bool complete = false;
};

// Reads the 25 fields that follow the reply's first character, skipping any
// blanks before each field, and never reading past the payload.
MonitorRecord DecodeMonitorReply(std::string_view payload);

// The value text of field `index` (0-based) in its form.
std::string MonitorValueText(const MonitorRecord& record, std::size_t index);

// Everything one sample puts on screen and into the log.
struct MonitorView {
    std::string monitorText;               // the monitor box, Latin-1 bytes, CR LF line ends
    std::array<std::string, 4> summaries;  // for 1066, 1067, 1065, 1064, in that order
    std::array<int, 4> summaryBoxes{};
    std::string sampleValues;  // each shown value and ",", for the log row
};

// `sensors[i]` selects sensor field 14 + i. `heartbeat` picks the last line
// ("*" for 0, "-" otherwise).
MonitorView RenderMonitorRecord(const MonitorRecord& record, std::bitset<kSensorCount> sensors,
                                int heartbeat);

}  // namespace zn84
