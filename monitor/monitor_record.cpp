/*
 * Holds the monitor field table and turns a MON reply into numbers and texts. DecodeMonitorReply
 * reads the fields in table order as fixed-width hex groups into a MonitorRecord. MonitorValueText
 * formats one value by its field's form. RenderMonitorRecord uses it to build the monitor box
 * text, the four summary texts with their boxes, and the comma-ended sample row for the data log.
 */
#include "monitor/monitor_record.h"

#include <cstdio>

#include "link/codecs.h"
#include "res/dialog_template.h"

namespace zn84 {

// Entries are in reply order, 25 fields of 4 or 8 hex digits, so a full reply needs 1 + 21 × 4 + 4
// × 8 = 117 characters besides spaces. Indexes 13–20 carry a sensor checkbox, and the last four,
// which have no label, go to summary boxes.
const std::array<MonitorField, kMonitorFieldCount> kMonitorFields{{
    {"Atmospheric pressure", 4, ValueForm::kInt16, " hPa", 0, 0, "Atmospheric pressure", "hPa",
     "atm_hPa", "Atmospheric pressure", MonitorGroup::kPressures},
    {"Fuel pressure", 4, ValueForm::kInt16, " kPa", 0, 0, "Fuel pressure", "kPa", "fuel_kPa",
     "Fuel pressure", MonitorGroup::kPressures},
    {"Power supply voltage", 4, ValueForm::kTenths, " V", 0, 0, "Power supply voltage", "V",
     "supply_V", "Power supply voltage", MonitorGroup::kVoltages},
    {"3.3V voltage", 4, ValueForm::kInt16, " mV", 0, 0, "3.3V voltage", "mV", "3V3_mV",
     "3.3V voltage", MonitorGroup::kVoltages},
    {"5V voltage", 4, ValueForm::kInt16, " mV", 0, 0, "5V voltage", "mV", "5V_mV", "5V voltage",
     MonitorGroup::kVoltages},
    {"12V voltage", 4, ValueForm::kInt16, " mV", 0, 0, "12V voltage", "mV", "12V_mV", "12V voltage",
     MonitorGroup::kVoltages},
    {"Head temperature", 4, ValueForm::kInt16,
     " \xB0"
     "C",
     0, 0, "Head temperature",
     "\xC2\xB0"
     "C",
     "head_C", "Head temperature", MonitorGroup::kTemperatures},
    {"Throttle signal input", 4, ValueForm::kInt16, " %", 0, 0, "Throttle signal input", "%",
     "thr_in%", "Throttle signal input", MonitorGroup::kPercentages},
    {"Throttle signal output", 4, ValueForm::kInt16, " %", 0, 0, "Throttle signal output", "%",
     "thr_out%", "Throttle signal output", MonitorGroup::kPercentages},
    {"Trim signal Width", 4, ValueForm::kInt16, " us", 0, 0, "Trim signal Width", "us", "trim_us",
     "Trim signal Width", MonitorGroup::kPulseWidths},
    {"Rotation speed", 4, ValueForm::kInt16, " rpm", 0, 0, "Rotation speed", "rpm", "rpm",
     "Rotation speed", MonitorGroup::kSpeeds},
    {"Fuel consumption", 8, ValueForm::kUInt32, " ml", 0, 0, "Fuel consumption", "ml", "fuel_ml",
     "Fuel consumption", MonitorGroup::kFuel},
    {"Operating time", 8, ValueForm::kHms, "", 0, 0, "Operating time", "h:m:s", "run",
     "Operating time", MonitorGroup::kTimes},
    {"Current1 ( Battery charging )", 4, ValueForm::kTenths, " A", idc::kCurrent1, 0, "Current1",
     "A", "I1_A", "Current1 ( Battery charging )", MonitorGroup::kCurrents},
    {"Current2 ( Power generation )", 4, ValueForm::kTenths, " A", idc::kCurrent2, 0, "Current2",
     "A", "I2_A", "Current2 ( Power generation )", MonitorGroup::kCurrents},
    {"Current3", 4, ValueForm::kTenths, " A", idc::kCurrent3, 0, "Current3", "A", "I3_A",
     "Current3", MonitorGroup::kCurrents},
    {"Current4", 4, ValueForm::kTenths, " A", idc::kCurrent4, 0, "Current4", "A", "I4_A",
     "Current4", MonitorGroup::kCurrents},
    {"Voltage1", 4, ValueForm::kTenths, " V", idc::kVoltage1, 0, "Voltage1", "V", "V1_V",
     "Voltage1", MonitorGroup::kVoltages},
    {"Voltage2", 4, ValueForm::kTenths, " V", idc::kVoltage2, 0, "Voltage2", "V", "V2_V",
     "Voltage2", MonitorGroup::kVoltages},
    {"Fuel level1", 4, ValueForm::kInt16, " %", idc::kFuelLevel1, 0, "Fuel level1", "%", "fuel1%",
     "Fuel level1", MonitorGroup::kPercentages},
    {"Fuel level2", 4, ValueForm::kInt16, " %", idc::kFuelLevel2, 0, "Fuel level2", "%", "fuel2%",
     "Fuel level2", MonitorGroup::kPercentages},
    {"", 4, ValueForm::kInt16, "", 0, idc::kGeneratedPower, "Generated electricity", "W", "gen_W",
     "Generated electricity", MonitorGroup::kPower},
    {"", 4, ValueForm::kInt16, "", 0, idc::kPowerConsumption, "Power consumption", "W", "cons_W",
     "Power consumption", MonitorGroup::kPower},
    {"", 8, ValueForm::kHms, "", 0, idc::kTotalTime, "Total operating time", "h:m:s", "total",
     "Total operation time", MonitorGroup::kLifetimeTime},
    {"", 8, ValueForm::kUInt32, "", 0, idc::kTotalFuel, "Total fuel consumption", "ml", "total_ml",
     "Total fuel consumption", MonitorGroup::kLifetimeFuel},
}};

std::string_view MonitorGroupName(MonitorGroup group) {
    switch (group) {
        case MonitorGroup::kTemperatures:
            return "Temperatures";
        case MonitorGroup::kSpeeds:
            return "Speeds";
        case MonitorGroup::kVoltages:
            return "Voltages";
        case MonitorGroup::kCurrents:
            return "Currents";
        case MonitorGroup::kPressures:
            return "Pressures";
        case MonitorGroup::kPercentages:
            return "Percentages";
        case MonitorGroup::kPower:
            return "Power";
        case MonitorGroup::kFuel:
            return "Fuel";
        case MonitorGroup::kTimes:
            return "Times";
        case MonitorGroup::kPulseWidths:
            return "Pulse widths";
        case MonitorGroup::kLifetimeTime:
            return "Lifetime operating time";
        case MonitorGroup::kLifetimeFuel:
            return "Lifetime fuel";
    }
    // A value outside the enumeration gives an empty name.
    return {};
}

int MonitorFieldByKey(std::string_view key) {
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        // A linear search where the first match wins; -1 when no key matches.
        if (kMonitorFields[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

double MonitorStepsPerUnit(const MonitorField& field) {
    // Tenths fields hold ten raw steps per unit shown; every other form holds one.
    return field.form == ValueForm::kTenths ? 10.0 : 1.0;
}

namespace {

// The four summary fields are the table's last, indexes 21 through 24.
constexpr std::size_t kFirstSummary = 21;  // field 22, 0-based

}  // namespace

MonitorRecord DecodeMonitorReply(std::string_view payload) {
    MonitorRecord record;
    std::size_t pos = 1;  // the first character is not interpreted
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        while (pos < payload.size() && payload[pos] == ' ') ++pos;
        const auto digits = static_cast<std::size_t>(kMonitorFields[i].digits);
        // The pos > size test catches an empty payload, where pos 1 is already past the end; a
        // reply too short for the next field returns the fields read so far without setting
        // complete.
        if (pos > payload.size() || payload.size() - pos < digits) return record;
        // A four-digit field is stored zero-extended in 32 bits; its sign is applied only when it
        // is formatted.
        if (digits == 4) {
            std::uint16_t v = 0;
            HexToInt16(payload.data() + pos, v);
            record.values[i] = v;
        } else {
            HexToInt32(payload.data() + pos, record.values[i]);
        }
        pos += digits;
    }
    // Reached only when every field found its digits.
    record.complete = true;
    return record;
}

std::string MonitorValueText(const MonitorRecord& record, std::size_t index) {
    const std::uint32_t raw = record.values[index];
    // The low 16 bits are read as signed for the int16 and tenths forms; raw 65413 gives -123.
    const auto signed16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
    switch (kMonitorFields[index].form) {
        case ValueForm::kInt16: {
            char field[7];
            FormatInt16Field(field, signed16);
            return field;
        }
        case ValueForm::kTenths: {
            char text[32];
            // Three spaces precede one decimal, so -123 prints as "   -12.3".
            std::snprintf(text, sizeof text, "   %.1f", signed16 / 10.0);
            return text;
        }
        case ValueForm::kUInt32: {
            char field[12];
            // The full 32 bits, read as unsigned.
            FormatUInt32Field(field, raw);
            return field;
        }
        case ValueForm::kHms:
            return FormatHms(raw);
    }
    return {};
}

MonitorView RenderMonitorRecord(const MonitorRecord& record, std::bitset<kSensorCount> sensors,
                                int heartbeat) {
    MonitorView view;
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        const MonitorField& field = kMonitorFields[i];
        // A field skipped here is missing from the sample row, the summaries and the monitor text
        // alike.
        if (SensorLeftOut(i, sensors)) continue;
        const std::string value = MonitorValueText(record, i);
        // Every value is followed by a comma, so the sample row ends with one.
        view.sampleValues.append(value).append(",");
        // Summary fields fill slots i - 21 (0–3) of the summary arrays and stay out of the monitor
        // text.
        if (i >= kFirstSummary) {
            view.summaries[i - kFirstSummary] = value;
            view.summaryBoxes[i - kFirstSummary] = field.summaryBox;
            continue;
        }
        // Each line is the label, a tab, the value and the suffix, ended by CRLF.
        view.monitorText.append(field.label).append("\t").append(value);
        view.monitorText.append(field.suffix).append("\r\n");
        // An empty line sets the sensors apart from the engine values.
        if (i + 1 == kFirstSensorField) view.monitorText += "\r\n";
    }
    // The last line alternates between "*" and "-" with the heartbeat, so consecutive samples
    // differ even when their values are the same.
    view.monitorText += heartbeat == 0 ? "*\r\n" : "-\r\n";
    return view;
}

}  // namespace zn84
