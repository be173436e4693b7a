#include "link/port_probe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/running_sim.h"

namespace zn84 {
namespace {

// Eight units probed at once, one thread each, several rounds: every open
// and close runs beside the others. A port table shared without a lock
// crashes here now and then, and fails at once under ThreadSanitizer.
TEST(PortProbe, UnitsProbedAtOnceAreEachToldApart) {
    constexpr int kUnits = 8;
    std::vector<std::unique_ptr<test::RunningSim>> sims;
    std::vector<std::string> names;
    for (int i = 0; i < kUnits; ++i) {
        sims.push_back(std::make_unique<test::RunningSim>());
        const std::string serial = "0000000" + std::to_string(i + 1);
        sims.back()->Server().WithModel([&](auto& model) { model.SetSerialNumber(serial); });
        names.push_back(sims.back()->Device());
    }
    names.push_back("/dev/zn84-no-such-port");

    for (int round = 0; round < 4; ++round) {
        const std::vector<ProbeResult> results = ProbeUnits(names);
        ASSERT_EQ(results.size(), names.size());
        for (int i = 0; i < kUnits; ++i) {
            const ProbeResult& r = results[i];
            EXPECT_EQ(r.port, names[i]);
            EXPECT_TRUE(r.answered) << r.port << ": " << r.failure;
            EXPECT_EQ(r.serialNumber, "0000000" + std::to_string(i + 1)) << r.port;
        }
        EXPECT_FALSE(results.back().answered);
        EXPECT_EQ(results.back().failure, "cannot open: No such file or directory");
    }
}

}  // namespace
}  // namespace zn84
