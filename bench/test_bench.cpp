// zn84ctl test benchmark: a plan with a 10 s monitor step on one unit, and
// on eight units at once through test --all, each unit its own zn84-sim
// --baud-pacing process. The bench's promise is that eight units take
// little longer than one (target <= 1.2x): the runs go side by side, and
// the probe before them is the only extra.
//
// Usage: test_bench [repetitions=1]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/sim_process.h"
#include "bench/zn84ctl_child.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPlan = R"([[step]]
verify = "all"
[[step]]
monitor = 10
limits.supply_V = { min = 11.0, max = 15.0 }
limits.3V3_mV = { must_change = true }
[[step]]
totals = "not-backwards"
)";

// Runs zn84ctl with `args`, its output out of sight; the wall time in
// seconds, or exits the benchmark when the run did not pass.
double Timed(const std::vector<std::string>& args) {
    const zn84::bench::ChildRun run = zn84::bench::RunZn84ctl(args);
    if (run.status != 0) {
        std::fprintf(stderr, "test_bench: zn84ctl %s ... ended with status %d\n",
                     args.size() > 2 ? args[2].c_str() : "", run.status);
        std::exit(1);
    }
    return run.ms / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    zn84::test::TempFolder dir("zn84-test-bench");
    const std::string plan = dir.File("plan.toml");
    std::ofstream(plan) << kPlan;

    constexpr std::size_t kUnits = 8;
    std::vector<std::unique_ptr<zn84::bench::SimProcess>> sims;
    for (std::size_t i = 0; i < kUnits; ++i) {
        sims.push_back(std::make_unique<zn84::bench::SimProcess>(std::vector<std::string>{
            "--baud-pacing", "--serial", "0000000" + std::to_string(i + 1)}));
    }

    double one = 0, oneAll = 0, eight = 0;
    for (int r = 0; r < repetitions; ++r) {
        one += Timed({"test", plan, "--port", sims[0]->Device(), "--no-history", "--quiet"});
        oneAll += Timed({"test", plan, "--all", "--only", sims[0]->Device(), "--no-history"});
        std::vector<std::string> all = {"test", plan, "--all", "--no-history"};
        for (const auto& s : sims) all.insert(all.end(), {"--only", s->Device()});
        eight += Timed(all);
    }
    one /= repetitions;
    oneAll /= repetitions;
    eight /= repetitions;
    std::printf("plan with a 10 s monitor step, zn84-sim --baud-pacing, %d repetition%s\n",
                repetitions, repetitions == 1 ? "" : "s");
    std::printf("  1 unit,  test --port:  %6.2f s\n", one);
    std::printf("  1 unit,  test --all:   %6.2f s\n", oneAll);
    std::printf("  8 units, test --all:   %6.2f s\n", eight);
    std::printf("  8 units against 1 unit: %.3fx (target <= 1.2x)\n", eight / one);
    return eight / one <= 1.2 ? 0 : 1;
}
