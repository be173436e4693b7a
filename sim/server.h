#pragma once
// Serves the controller model on a pty: reads command frames from the master
// side, answers each through the model, and bends the answer the way the
// current fault options say.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/controller_model.h"
#include "sim/frame_reader.h"
#include "sim/pty_line.h"

namespace zn84::sim {

// Misbehaviour to inject, each switch on its own. Zero or false means off.
// Noise and padding are capped at 65536 bytes.
struct FaultOptions {
    bool silent = false;              // answer nothing (the command still takes effect)
    std::uint32_t delayMs = 0;        // wait this long before each reply
    bool baudPacing = false;          // keep to the 38400-baud byte rate both ways
    std::uint32_t badBccEvery = 0;    // every Nth reply carries a wrong check byte
    std::uint32_t noiseBytes = 0;     // this many non-STX bytes before each reply
    bool cutFrame = false;            // send STX and half the payload, then nothing
    std::uint32_t overlongBytes = 0;  // pad shorter reply payloads with blanks to this length
    std::uint32_t hangupAfter = 0;    // close the line after this many replies
    std::uint32_t silentAfter = 0;    // answer nothing after this many replies (the line stays)
    std::string forgetWrite = {};     // commands starting so answer "OK" and change nothing
    std::string ack = {};             // answer this where the model answers "OK" (e.g. "0")
    // Commands answered with a fixed text instead of the model's reply (a
    // unit holding a value no settings file can send back: "htar" with a
    // -5); the command still reaches the model.
    std::vector<std::pair<std::string, std::string>> replies = {};

    bool operator==(const FaultOptions&) const = default;
};

// One byte at 38400 baud: start bit, 8 data bits, stop bit.
inline constexpr std::chrono::nanoseconds kByteTime{1'000'000'000LL * 10 / 38400};

class Server {
  public:
    enum class EndReason {
        kStopped,  // Stop() was called
        kHungUp,   // the hangupAfter fault closed the line
        kFailed,   // the line or the stop pipe could not be used
    };

    explicit Server(PtyLine line, FaultOptions faults = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

    // Serves until Stop() or a hang-up fault. Waits in poll(), so an idle
    // line costs no CPU. Call it once, from one thread.
    EndReason Serve();

    // Ends Serve() promptly, also from inside a long reply delay. Safe from
    // any thread and from a signal handler; once stopped, Serve() returns
    // at once if called again.
    void Stop() noexcept;

    // The faults may be changed while Serve() runs; each reply uses the
    // options current when its command arrived.
    void SetFaults(const FaultOptions& faults);
    FaultOptions Faults() const;

    // Receives one line per command and per reply. Set before Serve().
    void SetLogger(std::function<void(const std::string&)> logger) { logger_ = std::move(logger); }

    // Runs `f` on the model under the server's lock, for inspecting it or
    // changing its options while Serve() runs.
    template <typename F>
    auto WithModel(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(model_);
    }

    // Replies put on the line so far, cut ones included.
    std::uint32_t RepliesSent() const { return repliesSent_.load(); }

  private:
    using Clock = std::chrono::steady_clock;

    // Each returns true when Serve() must end, with the reason in `end`.
    bool OnBytes(std::string_view bytes, EndReason& end);
    bool Answer(const ReceivedFrame& frame, Clock::time_point commandEnd, EndReason& end);
    // Waits until `when`; false when stopped first.
    bool WaitUntil(Clock::time_point when);
    // Writes without ever blocking the loop for long; false when stopped.
    bool SendBytes(std::string_view bytes, bool paced, Clock::time_point start);
    void Log(const std::string& line) const;

    PtyLine line_;
    std::string slavePath_;
    int stopRead_ = -1;
    int stopWrite_ = -1;
    std::atomic<bool> stopRequested_{false};

    mutable std::mutex mutex_;  // guards faults_ and model_
    FaultOptions faults_;
    ControllerModel model_;

    FrameReader reader_;
    std::function<void(const std::string&)> logger_;
    std::atomic<std::uint32_t> repliesSent_{0};
    // When the last byte received so far would have finished arriving on a
    // real 38400-baud line.
    Clock::time_point lineInBusyUntil_{};
};

// Payload bytes as printable text for logs: other bytes as \xNN.
std::string Printable(std::string_view bytes);

}  // namespace zn84::sim
