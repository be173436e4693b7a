#pragma once
// What the zn84ctl tests share: a temporary folder, a unit made by the
// simulator's model behind a pseudo-terminal, and factory settings in the
// file form.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ctl/run_ctl.h"
#include "tests/settings/scripted_controller.h"
#include "tests/support/recording_peer.h"
#include "tests/support/temp_folder.h"

namespace zn84::test {

using TempDir = TempFolder;

// A unit as the simulator's model makes it, with every byte the tools send
// kept.
class CtlOnModel : public ::testing::Test {
  protected:
    // Automatic backups go to a folder of the test's own.
    CtlOnModel() { ::setenv("XDG_STATE_HOME", state_.Path().c_str(), 1); }
    ~CtlOnModel() override { ::unsetenv("XDG_STATE_HOME"); }

    // The automatic backups made so far: the snapshots in the unit's
    // history taken before a change.
    std::vector<std::string> AutomaticBackups() const {
        std::vector<std::string> names;
        for (const std::string& name : HistoryFiles()) {
            if (SlurpFile(name).find("\n# stage: before\n") != std::string::npos)
                names.push_back(name);
        }
        return names;
    }

    // Every file in the history of the model's unit, oldest first.
    std::vector<std::string> HistoryFiles(const std::string& serial = "00412783") const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator(state_.Path() + "/zn84/units/" + serial, ec)) {
            names.push_back(e.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    CtlResult Ctl(std::vector<std::string> args, const std::string& input = "",
                  long fileSizeLimit = -1) {
        args.push_back("--port");
        args.push_back(peer_.Device());
        return RunCtl(args, input, false, fileSizeLimit);
    }

    TempDir state_;
    test::ScriptedController controller_;
    test::RecordingPeer peer_{controller_.Responder()};
    TempDir dir_;
};

// Factory settings in the file form, one line each, so a case can spoil one.
inline const std::vector<std::string> kFactoryLines = {
    "throttle_closed_us = 1100",
    "throttle_idle_us = 1250",
    "throttle_open_us = 1900",
    "throttle_start_pct = 30",
    "idling_speed_rpm = 2800",
    "max_speed_rpm = 7500",
    "end_of_starting_mode_rev = 1200",
    "fuel_increase_rate_pct = 20",
    "trim_center_us = 1500",
    "head_temp_compensation = [130, 126, 122, 118, 114, 110, 106, 103, 100, 100, 100, 98, 96, 94, "
    "92, 90]",
    "altitude_correction = [100, 97, 94, 91, 88, 85, 82, 79, 76, 73, 70, 67, 64]",
    "throttle_channel = 1",
    "starter_channel = 2",
    "fuel_trim_channel = 3",
    "ignition_switch_channel = 4",
    "comm_interface = 0",
};

inline std::string FileText(const std::vector<std::string>& lines) {
    std::string text = "# a comment line\n\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace zn84::test
