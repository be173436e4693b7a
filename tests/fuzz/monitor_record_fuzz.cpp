// The MON reply decoder and the sample's rendering, on any payload: the
// decoder must stay inside the payload (it gets a heap block of exactly the
// payload's size) and agree with a plain reading of the fields; the
// rendering must show each value as the reference formats it.
//
// Input: a byte of sensor check boxes, a heartbeat byte, then the payload.
#include <bitset>

#include "monitor/monitor_record.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference.h"

namespace {

using zn84::kMonitorFieldCount;
using zn84::kMonitorFields;

zn84::MonitorRecord ReferenceDecode(std::string_view payload) {
    zn84::MonitorRecord record;
    std::size_t pos = 1;
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        while (pos < payload.size() && payload[pos] == ' ') ++pos;
        const auto digits = static_cast<std::size_t>(kMonitorFields[i].digits);
        if (pos + digits > payload.size()) return record;
        record.values[i] = reference::HexValue(payload.substr(pos, digits));
        if (digits == 4) record.values[i] &= 0xFFFFu;
        pos += digits;
    }
    record.complete = true;
    return record;
}

std::string ReferenceValue(const zn84::MonitorRecord& record, std::size_t i) {
    const std::uint32_t raw = record.values[i];
    const auto s16 = static_cast<std::int16_t>(raw & 0xFFFFu);
    switch (kMonitorFields[i].form) {
        case zn84::ValueForm::kInt16:
            return reference::Printf6d(s16);
        case zn84::ValueForm::kTenths:
            return reference::Tenths(s16);
        case zn84::ValueForm::kUInt32:
            return reference::Printf11u(raw);
        case zn84::ValueForm::kHms:
            return reference::Hms(raw);
    }
    return "?";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::Reader in(data, size);
    const std::bitset<zn84::kSensorCount> sensors(in.Byte());
    const int heartbeat = static_cast<std::int8_t>(in.Byte());
    const fuzzinput::ExactCopy payload(in.Bytes(in.RestSize()));

    const zn84::MonitorRecord record = zn84::DecodeMonitorReply(payload.View());
    const zn84::MonitorRecord expected = ReferenceDecode(payload.View());
    FUZZ_CHECK(record.complete == expected.complete,
               "payload \"" + fuzzcheck::Show(payload.View()) + "\": complete is " +
                   std::to_string(record.complete));
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        FUZZ_CHECK(record.values[i] == expected.values[i],
                   "payload \"" + fuzzcheck::Show(payload.View()) + "\": field " +
                       std::to_string(i + 1) + " is " + std::to_string(record.values[i]) +
                       ", expected " + std::to_string(expected.values[i]));
    }

    // The sample as the monitor box, the summary boxes and the log row get it.
    const zn84::MonitorView view = zn84::RenderMonitorRecord(record, sensors, heartbeat);
    std::string text;
    std::string values;
    for (std::size_t i = 0; i < kMonitorFieldCount; ++i) {
        const zn84::MonitorField& field = kMonitorFields[i];
        if (field.sensorBox != 0 && !sensors.test(i - 13)) continue;
        const std::string value = ReferenceValue(record, i);
        FUZZ_CHECK(zn84::MonitorValueText(record, i) == value,
                   "field " + std::to_string(i + 1) + " shown as \"" +
                       zn84::MonitorValueText(record, i) + "\", expected \"" + value + "\"");
        values += value + ",";
        if (field.summaryBox != 0) {
            const std::size_t k = i - 21;
            FUZZ_CHECK(view.summaries[k] == value && view.summaryBoxes[k] == field.summaryBox,
                       "summary box " + std::to_string(field.summaryBox) + " shows \"" +
                           view.summaries[k] + "\"");
            continue;
        }
        text += std::string(field.label) + "\t" + value + std::string(field.suffix) + "\r\n";
        if (i == 12) text += "\r\n";
    }
    text += heartbeat == 0 ? "*\r\n" : "-\r\n";
    FUZZ_CHECK(view.sampleValues == values, "log values \"" + view.sampleValues + "\"");
    FUZZ_CHECK(view.monitorText == text,
               "monitor box \"" + fuzzcheck::Show(view.monitorText) + "\"");
    return 0;
}
