#pragma once
// Limits on live values, and the watch that holds a run of samples to them:
// what a plan's monitor step asks of the unit, and what `zn84ctl monitor
// --limits` marks. Values are in the units the monitor shows (volts, not the
// tenths the unit sends).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor_record.h"

namespace zn84::plans {

struct ValueLimit {
    std::optional<double> min;
    std::optional<double> max;
    bool mustChange = false;  // a heartbeat: the same value all run long is a fault
};

struct LiveLimit {
    std::size_t field = 0;  // index into kMonitorFields
    ValueLimit limit;
};
using LiveLimits = std::vector<LiveLimit>;

// Whether `value` lies inside the limit's bounds (must_change is for a run).
bool WithinBounds(const ValueLimit& limit, double value);

// Field `index` of `record` as a number in its shown unit.
double MonitorNumber(const MonitorRecord& record, std::size_t index);

// A run of samples held to limits: which values went out of bounds (latched
// until the end), and each value's lowest, highest and mean.
class LimitWatch {
  public:
    explicit LimitWatch(LiveLimits limits);

    // Takes one sample; returns the keys of the values out of bounds in it.
    std::vector<std::string> Add(const MonitorRecord& record);

    struct Summary {
        std::size_t field = 0;
        std::size_t samples = 0;
        double lowest = 0, highest = 0, mean = 0;
        bool outOfBounds = false;   // latched: some sample lay outside
        bool neverChanged = false;  // must_change, and two samples or more all the same
    };
    std::vector<Summary> Summaries() const;

    // True while no value has gone out of bounds nor stood still against
    // its must_change.
    bool Holding() const;

    const LiveLimits& Limits() const { return limits_; }

  private:
    LiveLimits limits_;
    std::vector<Summary> state_;
    std::vector<double> sums_;
};

}  // namespace zn84::plans
