#include "link/acknowledged.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "link/exchange.h"

namespace zn84 {

AcknowledgedReply SendAcknowledged(std::string_view payload, std::uint16_t replyStore) {
    // Room for a refusal, or a short word, whatever the caller's store.
    const std::uint16_t capacity = std::max<std::uint16_t>(replyStore, 12);
    std::vector<std::uint8_t> store(capacity);
    bool badCheck = false;
    const std::int16_t got = ExchangeRepeatingBadCheck(payload, store.data(), capacity, badCheck);
    AcknowledgedReply result;
    result.reply.assign(reinterpret_cast<const char*>(store.data()),
                        strnlen(reinterpret_cast<const char*>(store.data()), capacity));
    // -1 is also an empty reply, which did arrive.
    if (got == -1 && !LastReplyArrived()) {
        result.outcome = Acknowledgement::kNoAnswer;
    } else if (badCheck) {
        result.outcome = Acknowledgement::kBadCheck;
    } else if (result.reply == kRefusal) {
        result.outcome = Acknowledgement::kRefused;
    } else {
        result.outcome = Acknowledgement::kDone;
    }
    return result;
}

}  // namespace zn84
