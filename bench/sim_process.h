#pragma once
// Starts zn84-sim as a separate process, so that what the benchmark measures
// (time and CPU of the tool's side) does not include the simulator's work.
#include <sys/types.h>

#include <string>
#include <vector>

namespace zn84::bench {

class SimProcess {
  public:
    // Runs the simulator with `args` and waits for it to name its device.
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& Device() const { return device_; }

  private:
    pid_t pid_ = -1;
    std::string device_;
};

}  // namespace zn84::bench
