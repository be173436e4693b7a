#pragma once
// The simulator's controller model behind a RecordingPeer, with single
// commands answered from a script instead: the model gives sensible replies
// to everything a handler sends, the script the odd ones a case is about.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "sim/controller_model.h"
#include "tests/support/recording_peer.h"

namespace zn84::test {

class ScriptedController {
  public:
    // `reply` answers every later `command`; nullopt makes the controller
    // stay silent on it.
    void Script(const std::string& command, std::optional<std::string> reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        script_[command] = std::move(reply);
    }

    // Hands `command` to the model directly, to set it up for a case.
    void Apply(std::string_view command) {
        std::lock_guard<std::mutex> lock(mutex_);
        model_.Handle(command, 0);
    }

    RecordingPeer::Responder Responder() {
        return [this](std::string_view command) -> std::optional<std::string> {
            std::lock_guard<std::mutex> lock(mutex_);
            if (const auto it = script_.find(std::string(command)); it != script_.end()) {
                return it->second;
            }
            // A fixed clock keeps the totals the same from run to run.
            return model_.Handle(command, 0);
        };
    }

    sim::Settings Working() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return model_.Working();
    }

  private:
    mutable std::mutex mutex_;
    sim::ControllerModel model_;
    std::map<std::string, std::optional<std::string>> script_;
};

// The 23 commands of READ, in their order.
inline const std::vector<std::string>& ReadCommands() {
    static const std::vector<std::string> commands = {
        "commr", "thrcr", "strcr",       "trmcr", "kilcr", "tlr",  "tir",  "thr",
        "tsr",   "isr",   "msr",         "ftr",   "fsir",  "fsrr", "htar", "har",
        "mr",    "vr",    "opidsnread1", "TOT",   "TFC",   "TGE",  "TPC",
    };
    return commands;
}

// The bytes on the line for a list of command payloads.
inline std::string Frames(const std::vector<std::string>& payloads) {
    std::string wire;
    for (const std::string& p : payloads) wire += BuildFrame(p);
    return wire;
}

// Bytes as space-separated hexadecimal, so that a failed comparison of
// frames is readable.
inline std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

}  // namespace zn84::test
