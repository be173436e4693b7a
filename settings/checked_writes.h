#pragma once
// Setting writes a front end must account for one by one: the chosen
// settings sent from the controls in Save's order, each judged by its reply,
// then the store command. It stops at the first command the unit refuses or
// does not answer, so the caller can say exactly how far a change got; what
// the unit holds afterwards a READ then shows (DifferingKeys compares).
// The dialog's Save takes any reply as done instead (store_commands.h).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/acknowledged.h"
#include "settings/dialog_access.h"
#include "settings/settings_file.h"

namespace zn84 {

struct WriteObserver {
    // Before each command: the key written (nullptr for the store command),
    // its place from 0 and how many writes there are.
    std::function<void(const SettingKey* key, std::size_t index, std::size_t total)> before;
    // After each command: what was sent and how the unit answered.
    std::function<void(std::string_view payload, const AcknowledgedReply& reply)> after;
};

struct CheckedWrites {
    std::vector<std::string> written;  // the keys whose write went through, in order
    bool complete = false;             // every write, and the store when asked, went through
    // Where it stopped, when it did: the key (nullptr for the store command),
    // the payload sent and the reply.
    const SettingKey* stoppedAt = nullptr;
    std::string stoppedPayload;
    AcknowledgedReply reply;
};

// Sends the write of every key in `wanted` as the controls of `dlg` hold it
// (put the values there with ValueToDialog first), then the store command
// when `store`.
CheckedWrites WriteSettingsChecked(DialogAccess& dlg, const SettingValues& wanted, bool store,
                                   const WriteObserver& observer = {});

}  // namespace zn84
