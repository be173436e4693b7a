/*
 * Turns the text of one --live, --drift or --freeze argument into a LiveValue, and hands a parsed
 * LiveValue to the matching ControllerModel override. Parsing checks the number first and then the
 * key. The number is scaled from the field's shown unit into its steps once, here, so the model
 * only ever sees steps.
 */
#include "sim/live_switches.h"

#include <charconv>
#include <cmath>

#include "monitor/monitor_record.h"

namespace zn84::sim {

std::variant<LiveValue, std::string> ParseLiveValue(LiveSwitch kind, std::string_view text) {
    const bool withValue = kind != LiveSwitch::kFreeze;
    std::string_view key = text;
    double value = 0;
    if (withValue) {
        const auto eq = text.find('=');
        // Without '=', substr(0, npos) leaves the whole text as the key and the number empty, so
        // "head_C" given to --live is reported as a missing number, not as an unknown key.
        const std::string_view number = eq == std::string_view::npos ? "" : text.substr(eq + 1);
        key = text.substr(0, eq);
        // from_chars accepts neither a leading '+' nor blanks, and trailing text is caught by the
        // end check. It does parse "inf" and "nan", which isfinite then rejects.
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || ec != std::errc{} || end != number.data() + number.size() ||
            !std::isfinite(value)) {
            return "\"" + std::string(text) + "\": give KEY=NUMBER, e.g. head_C=95";
        }
    }
    // For a freeze, the whole text is the key and the value stays 0.
    const int field = MonitorFieldByKey(key);
    if (field < 0) {
        std::string keys;
        for (const auto& f : zn84::kMonitorFields)
            keys += (keys.empty() ? "" : " ") + std::string(f.key);
        return "no live value \"" + std::string(key) + "\"; the keys: " + keys;
    }
    const auto index = static_cast<std::size_t>(field);
    // For a field shown in tenths, "head_C=95" becomes 950 steps. A freeze carries 0 steps, which
    // ApplyLiveValue never passes on.
    return LiveValue{kind, index, value * MonitorStepsPerUnit(zn84::kMonitorFields[index])};
}

void ApplyLiveValue(ControllerModel& model, const LiveValue& value, std::uint32_t nowMs) {
    switch (value.kind) {
        case LiveSwitch::kLive:
            model.SetLive(value.field, value.steps);
            break;
        case LiveSwitch::kDrift:
            model.SetDrift(value.field, value.steps, nowMs);
            break;
        case LiveSwitch::kFreeze:
            model.Freeze(value.field, nowMs);
            break;
    }
}

}  // namespace zn84::sim
