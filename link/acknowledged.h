#pragma once
// A write or one-shot command whose reply a front end judges. What the
// controller answers to these is its own affair: one reply frame must come,
// and only a reply that plainly says no counts as a refusal. The dialog takes
// any reply as done; zn84ctl tells a script when the unit refused.
#include <cstdint>
#include <string>
#include <string_view>

namespace zn84 {

// What our simulator, and the units it copies, answer to a command carried
// out, and to one refused. Any other reply text is taken as done too.
inline constexpr std::string_view kAcknowledgement = "OK";
inline constexpr std::string_view kRefusal = "NG";

enum class Acknowledgement {
    kDone,      // a good reply frame came, and it does not say no
    kRefused,   // the reply is kRefusal
    kNoAnswer,  // no reply frame (the user has been told why)
    kBadCheck,  // the reply failed its check byte, twice
};

struct AcknowledgedReply {
    Acknowledgement outcome = Acknowledgement::kNoAnswer;
    std::string reply;  // the reply's payload bytes, up to its first NUL

    // Done, but with a reply other than kAcknowledgement: worth a note.
    bool Unexpected() const {
        return outcome == Acknowledgement::kDone && reply != kAcknowledgement;
    }
};

// Sends `payload` and receives its reply (asked for once more when its check
// byte fails).
AcknowledgedReply SendAcknowledged(std::string_view payload, std::uint16_t replyStore);

}  // namespace zn84
