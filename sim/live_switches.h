#pragma once
// zn84-sim's --live, --drift and --freeze: a monitor value named by its key
// in the monitor field table (the names a bench plan's limits use), given
// in its shown unit, turned into the model's overrides in the field's own
// steps (tenths for a tenths field, seconds for a time).
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "sim/controller_model.h"

namespace zn84::sim {

enum class LiveSwitch { kLive, kDrift, kFreeze };

struct LiveValue {
    LiveSwitch kind;
    std::size_t field;  // 0-based, MON order
    double steps;       // the value (kLive) or the change per second (kDrift) in field steps
};

// "KEY=NUMBER" (for a freeze "KEY") of switch `kind`; an error names what is
// wrong and lists the keys when the key is unknown.
std::variant<LiveValue, std::string> ParseLiveValue(LiveSwitch kind, std::string_view text);

// Applies `value` to `model` at `nowMs` on the model's clock.
void ApplyLiveValue(ControllerModel& model, const LiveValue& value, std::uint32_t nowMs);

}  // namespace zn84::sim
