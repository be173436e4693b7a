#pragma once
// The controller simulator serving a fresh pseudo-terminal on its own thread,
// for tests that talk to it through the real port code.
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "sim/server.h"

namespace zn84::test {

class RunningSim {
  public:
    explicit RunningSim(sim::FaultOptions faults = {}) {
        auto line = sim::PtyLine::Open();
        if (!line) throw std::runtime_error("cannot open a pseudo-terminal");
        server_ = std::make_unique<sim::Server>(std::move(*line), faults);
        thread_ = std::thread([this] { end_ = server_->Serve(); });
    }
    ~RunningSim() { Stop(); }
    RunningSim(const RunningSim&) = delete;
    RunningSim& operator=(const RunningSim&) = delete;

    const std::string& Device() const { return server_->SlavePath(); }
    sim::Server& Server() { return *server_; }

    // Ends the server and returns why it ended.
    sim::Server::EndReason Stop() {
        if (thread_.joinable()) {
            server_->Stop();
            thread_.join();
        }
        return end_;
    }

  private:
    std::unique_ptr<sim::Server> server_;
    std::thread thread_;
    sim::Server::EndReason end_ = sim::Server::EndReason::kStopped;
};

}  // namespace zn84::test
