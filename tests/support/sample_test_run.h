#pragma once
// A test run as zn84ctl test keeps it, for the record's tests, its browser
// check and its bench: a verify, a totals and a monitor step. The monitor
// step samples every half second; the head temperature steps from 60 to
// 90 °C halfway, the speed holds 3000 rpm and keeps changing a little, the
// supply 12.5 V. With `failing`, a last step fails (so the run does).
#include <cstddef>
#include <string>

#include "monitor/monitor_record.h"
#include "plans/test_run.h"

namespace zn84::test {

inline plans::TestRun SampleTestRun(std::size_t samples, bool failing = false,
                                    std::string profile = {}) {
    plans::TestRun run;
    run.plan = "bench-test.toml";
    run.profile = std::move(profile);
    run.port = "/dev/ttyUSB0";
    run.started = {1'797'156'000'000LL, 60};
    const auto step = [](std::string name, int line, std::string title, plans::StepResult r) {
        plans::StepOutcome s;
        s.name = std::move(name);
        s.line = line;
        s.title = std::move(title);
        s.result = r;
        s.seconds = 0.4;
        return s;
    };
    using plans::StepResult;
    run.steps.push_back(step("verify", 4, "verify", StepResult::kPass));
    run.steps.back().detail = "16 settings as the unit holds them";
    plans::StepOutcome totals = step("totals", 7, "totals", StepResult::kPass);
    totals.measured = {{"total_operation_time", "12:34:56"},
                       {"total_fuel_consumption_ml", "4711"},
                       {"generated_electricity_w", "815"},
                       {"power_consumption_w", "42"}};
    run.steps.push_back(totals);

    const std::size_t head = static_cast<std::size_t>(MonitorFieldByKey("head_C"));
    const std::size_t rpm = static_cast<std::size_t>(MonitorFieldByKey("rpm"));
    const std::size_t supply = static_cast<std::size_t>(MonitorFieldByKey("supply_V"));
    plans::StepOutcome monitor =
        step("monitor", 10, "monitor " + std::to_string(samples / 2) + " s", StepResult::kPass);
    monitor.seconds = static_cast<double>(samples) / 2;
    monitor.limits = {{head, {std::nullopt, 120.0, false}},
                      {rpm, {1000.0, 8000.0, true}},
                      {supply, {11.0, 15.0, false}}};
    monitor.measured = {{"head_C max", "90"}, {"rpm min", "3000"}, {"supply_V min", "12.5"}};
    for (std::size_t i = 0; i < samples; ++i) {
        plans::MonitorSample s;
        s.seconds = 0.5 * static_cast<double>(i);
        s.record.values[head] = i < samples / 2 ? 60 : 90;
        s.record.values[rpm] = 3000 + static_cast<std::uint32_t>(i % 5);
        s.record.values[supply] = 125;
        s.record.complete = true;
        monitor.samples.push_back(s);
    }
    run.steps.push_back(std::move(monitor));
    if (failing) {
        plans::StepOutcome late = step("throttle", 14, "throttle idle 1200", StepResult::kFail);
        late.detail = "no answer within 5 s";
        run.steps.push_back(late);
    }
    run.passed = !failing;
    run.seconds = 1.2 + static_cast<double>(samples) / 2;
    return run;
}

}  // namespace zn84::test
