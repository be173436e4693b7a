/*
 * Sends one command through ExchangeRepeatingBadCheck into a zeroed buffer of at least 12 bytes.
 * It sorts the outcome into four cases: no answer, a reply that failed its check byte twice, a
 * refusal that quotes the reply, or success when the reply text equals kAcknowledgement exactly.
 */
#include "ctl/acknowledged.h"

#include <cstring>
#include <vector>

#include "ctl/session.h"
#include "link/exchange.h"
#include "settings/settings_file.h"

namespace zn84::cli {

Acknowledged SendAcknowledged(std::string_view payload, std::uint16_t replyStore) {
    // Room for the acknowledgement whatever the caller's store.
    const std::uint16_t capacity = std::max<std::uint16_t>(replyStore, 12);
    // Value-initialised, so the reply ends in a NUL unless it fills the buffer; strnlen below is
    // bounded by capacity for that case.
    std::vector<std::uint8_t> store(capacity);
    bool badCheck = false;
    const std::int16_t got = ExchangeRepeatingBadCheck(payload, store.data(), capacity, badCheck);
    Acknowledged result;
    const std::string command = "\"" + EscapedText(payload) + "\"";
    // -1 counts as no answer only while HaveMessages() also holds; otherwise the buffer is still
    // judged as a reply.
    if (got == -1 && HaveMessages()) {
        result.failure = command + ": no answer";
        return result;
    }
    if (badCheck) {
        result.failure = command + ": its reply failed the check byte twice";
        return result;
    }
    const std::string reply(reinterpret_cast<const char*>(store.data()),
                            strnlen(reinterpret_cast<const char*>(store.data()), capacity));
    if (reply == kAcknowledgement) {
        result.ok = true;
    } else {
        result.failure = command + " was refused: the unit answered \"" + EscapedText(reply) +
                         "\", not \"" + std::string(kAcknowledgement) + "\"";
    }
    return result;
}

}  // namespace zn84::cli
