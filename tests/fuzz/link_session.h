#pragma once
// One fuzz input's session on the fake line: the port opened on a fresh
// script, message boxes recorded instead of shown, and at the end no state
// left in the link for the next input (libFuzzer runs them all in one
// process, and an input must mean the same thing whatever ran before it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/app_message.h"
#include "link/comm_port.h"
#include "link/exchange.h"
#include "tests/fuzz/fake_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace fuzzlink {

inline std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

inline void OpenPort() { FUZZ_CHECK(zn84::OpenCommPort("ttyFUZZ"), "the fake port did not open"); }

inline void Begin(const std::uint8_t* script, std::size_t size, bool replyWaiting) {
    static const bool handlersSet = [] {
        zn84::SetAppMessageHandler([](std::string_view text) { Messages().emplace_back(text); });
        zn84::SetAppConfirmHandler([](std::string_view) { return true; });
        return true;
    }();
    (void)handlersSet;
    zn84::CloseCommPort();
    fuzzline::Reset(script, size, replyWaiting);
    Messages().clear();
    OpenPort();
}

// An exchange that timed out leaves the link owing a drain before its next
// command; one more command pays it, so the next input starts clean.
inline void End() {
    if (zn84::g_hComm == platform::kInvalidPort) OpenPort();
    zn84::SendCommand("vr");
    zn84::CloseCommPort();
    fuzzline::Release();
}

}  // namespace fuzzlink
