#pragma once
// A write or one-shot command whose reply zn84ctl checks: the dialog takes
// any reply as done, but a script must learn that the controller refused
// ("NG") what it was sent.
#include <cstdint>
#include <string>
#include <string_view>

namespace zn84::cli {

// What the controller answers to a command it carried out.
inline constexpr std::string_view kAcknowledgement = "OK";

struct Acknowledged {
    bool ok = false;
    std::string failure;  // why not, naming the command and the reply
};

// Sends `payload` and receives its reply (asked for once more when its
// check byte fails). Anything but kAcknowledgement is a failure.
Acknowledged SendAcknowledged(std::string_view payload, std::uint16_t replyStore);

}  // namespace zn84::cli
