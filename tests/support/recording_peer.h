#pragma once
// A controller stand-in on a pseudo-terminal that keeps every byte the tool
// sends. Each complete command frame is handed to a responder, whose answer
// goes back framed; so a test can assert the exact bytes on the wire and give
// any reply it likes, odd ones included.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/pty_pair.h"

namespace zn84::test {

class RecordingPeer {
  public:
    // The reply payload for a command payload, or nullopt to stay silent.
    using Responder = std::function<std::optional<std::string>(std::string_view command)>;

    explicit RecordingPeer(Responder responder);
    ~RecordingPeer();
    RecordingPeer(const RecordingPeer&) = delete;
    RecordingPeer& operator=(const RecordingPeer&) = delete;

    const std::string& Device() const { return pty_.SlavePath(); }

    // Every byte received so far, frames and anything between them.
    std::string Wire() const;
    // The payloads of the complete command frames received so far.
    std::vector<std::string> Commands() const;
    // Frames whose check byte did not match their payload.
    int BadFrames() const;
    void Clear();

  private:
    void Serve();

    PtyPair pty_;
    Responder responder_;
    mutable std::mutex mutex_;
    std::string wire_;
    std::vector<std::string> commands_;
    int badFrames_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace zn84::test
