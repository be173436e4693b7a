// The commands that act at once: throttle, init, buzz-off, and the raw
// exchange for diagnosis.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/history_record.h"
#include "ctl/session.h"
#include "link/app_message.h"
#include "link/exchange.h"
#include "settings/catalogue.h"
#include "settings/settings_file.h"
#include "settings/store_commands.h"

namespace zn84::cli {
namespace {

// The dialog's buttons ignore the reply; a script must learn that the unit
// refused, so every one of these judges it.
int Acknowledge(std::string_view payload, std::uint16_t replyStore = kOneShotReplyStore) {
    // SendJudged returns an empty string when it accepts the reply, and otherwise the failure
    // text, which becomes a kNoAnswer exit after the message.
    const std::string failure = SendJudged(payload, replyStore);
    return failure.empty() ? kOk : Fail(kNoAnswer, failure);
}

// Gives the value of one hex digit in either case, or -1 for any other character; Unescape uses
// this to reject \x escapes with a bad digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\xNN" and "\\" let any byte be typed; everything else is taken as it is.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Any character other than a backslash is copied unchanged.
        if (text[i] != '\\') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
                   HexDigit(text[i + 3]) >= 0) {
            // For example, \x4A gives 4*16+10 = 74. Adding 3 to i skips the x and both digits, and
            // the loop's ++i then skips past the last digit. The check i + 3 < size makes sure
            // both digits are there before they are read.
            out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
            i += 3;
        } else {
            // Any other backslash, including a lone one at the end, rejects the whole payload.
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

// Plans a live throttle move without touching the port. "return" gets the fixed kThrottleReturn
// payload. closed, idle and open map to their setting keys: the value is shape-checked, put into a
// scratch MemoryDialog and planned by PlanLiveValue. A non-empty problem means nothing is to be
// sent.
ThrottleWrite PlanThrottle(const std::string& position, const std::string& value) {
    ThrottleWrite out;
    if (position == "return") {
        // A stray value is reported, but the payload is still filled in; the caller refuses on the
        // problem alone.
        if (!value.empty()) out.problem = "throttle return takes no value";
        out.payload = kThrottleReturn;
        out.replyStore = kOneShotReplyStore;
        return out;
    }
    const std::pair<const char*, const char*> positions[] = {{"closed", "throttle_closed_us"},
                                                             {"idle", "throttle_idle_us"},
                                                             {"open", "throttle_open_us"}};
    const SettingKey* key = nullptr;
    for (const auto& [name, keyName] : positions) {
        // A position not in the table, or one whose key FindSettingKey does not find, leaves key
        // null and is reported as an unknown position.
        if (position == name) key = FindSettingKey(keyName);
    }
    if (!key) {
        out.problem =
            "throttle takes closed, idle, open or return, not \"" + EscapedText(position) + "\"";
        return out;
    }
    if (value.empty()) {
        out.problem = "throttle " + position + " needs a value in us";
        return out;
    }
    SettingValue wanted;
    wanted.items.push_back(value);
    // The value is checked against the key's shape before it goes into the dialog, so for example
    // a non-numeric value is reported under the key's name.
    if (const std::string problem = ValueShapeProblem(*key, wanted); !problem.empty()) {
        out.problem = std::string(key->key) + ": " + problem;
        return out;
    }
    // Only this key's value is set in the fresh dialog. PlanLiveValue plans from there, and its
    // refusal, if any, becomes the problem.
    MemoryDialog dlg;
    ValueToDialog(dlg, *key, wanted);
    const PlannedWrite write = PlanLiveValue(dlg, *key->value);
    out.payload = write.payload;
    out.replyStore = write.replyStore;
    out.problem = write.refusal;
    return out;
}

int ThrottleCommand(const std::string& port, const std::string& position,
                    const std::string& value) {
    const ThrottleWrite write = PlanThrottle(position, value);
    // The plan is checked before the port is opened, so bad input fails with kBadInput without
    // touching the port.
    if (!write.problem.empty()) return Fail(kBadInput, write.problem);
    if (!OpenPort(port)) return kNoPort;
    return Acknowledge(write.payload, write.replyStore);
}

int InitCommand(const std::string& port, bool noBackup) {
    if (!OpenPort(port)) return kNoPort;
    // Declining the question is not an error: the exit is 0, with a note on standard error that
    // nothing was sent.
    if (!Confirm(kInitializeQuestion)) {
        std::fprintf(stderr, "zn84ctl: nothing was sent\n");
        return kOk;
    }
    // The settings the factory ones replace go into a file first.
    std::string undo;
    // Unless --no-backup is given, the unit is read and its settings saved first. An empty path
    // from SaveAutomaticBackup ends the command with that call's status before anything is sent.
    if (!noBackup) {
        MemoryDialog before;
        if (!ReadUnit(before)) return kNoAnswer;
        int status = kOk;
        const std::string saved =
            SaveAutomaticBackup(before, history::Event::kInit, "initialising", status);
        if (saved.empty()) return status;
        // UndoReference turns the saved file into SERIAL@TIME when that names it uniquely, and
        // otherwise leaves the path.
        undo = "; to put them back: zn84ctl restore " + UndoReference(saved) + " --port " + port;
    }
    Progress("initialising (ppi9417)");
    // A refused or unanswered initialise returns at once, with no read-back and no snapshot.
    if (const int status = Acknowledge(kInitializeSettings)) return status;
    MemoryDialog dlg;
    if (!ReadUnit(dlg)) return kNoAnswer;
    // The read-back after initialising is recorded under stage "after". A recording failure still
    // lets the result line print, then becomes the exit status.
    const int recorded = RecordSnapshot(dlg, history::Event::kInit, "after");
    std::printf("restored the factory settings of %s%s\n", UnitName(dlg).c_str(), undo.c_str());
    return recorded;
}

int BuzzOffCommand(const std::string& port) {
    if (!OpenPort(port)) return kNoPort;
    return Acknowledge(kBuzzerOff);
}

int SendCommandLine(const std::string& port, const std::string& payloadText) {
    const auto payload = Unescape(payloadText);
    if (!payload) return Fail(kBadInput, "a \\ in the payload starts \\xNN or \\\\ only");
    if (!OpenPort(port)) return kNoPort;
    constexpr std::uint16_t kStore = 1024;
    // The size of the reply buffer given to ReceiveReply.
    std::vector<std::uint8_t> store(kStore);
    bool badCheck = false;
    const std::int16_t result =
        SendCommand(*payload) == -1 ? -1 : ReceiveReply(store.data(), kStore, badCheck);
    // A result of -1 with messages queued is reported as "no reply". Without queued messages it
    // falls through, and the length below comes out as zero unless the check byte failed.
    if (result == -1 && HaveMessages()) return Fail(kNoAnswer, "no reply");
    // A reply that failed its check byte was still stored up to its NUL.
    const std::size_t length = badCheck
                                   ? strnlen(reinterpret_cast<const char*>(store.data()), kStore)
                                   : (result < 0 ? 0 : static_cast<std::size_t>(result) + 1);
    // With a good check byte the length is result + 1, so a result of 4 takes 5 bytes; a negative
    // result takes none.
    const std::string reply(reinterpret_cast<const char*>(store.data()), length);
    std::string shown;
    std::string hex;
    for (unsigned char c : reply) {
        char buf[8];
        // Printable ASCII other than the backslash is shown as it is. Every other byte, the
        // backslash included, is shown as \xNN, which Unescape reads back to the same byte.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            shown += buf;
        }
        // Each byte also goes into the hex line, with a space before every byte after the first.
        std::snprintf(buf, sizeof buf, hex.empty() ? "%02X" : " %02X", c);
        hex += buf;
    }
    std::printf("reply: %s\nbytes: %s\ncheck byte: %s\n", shown.c_str(), hex.c_str(),
                badCheck ? "wrong" : "good");
    // A wrong check byte still prints the reply, but exits with kNoAnswer.
    return badCheck ? kNoAnswer : kOk;
}

}  // namespace zn84::cli
