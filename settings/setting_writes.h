#pragma once
// Sending settings from the dialog's controls to the controller: the setting
// writes Save Settings runs, the live throttle commands, and the interface
// radio buttons. Each write is one exchange whose reply is received and
// ignored; none reports to its caller, so a sequence of writes goes on
// whatever happened to the one before.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/catalogue.h"
#include "settings/dialog_access.h"

namespace zn84 {

// A value that may not be sent is refused: nothing of it goes out, and the
// user is told why, naming the setting. With `refusals` given, the text is
// added there instead of shown, so that Save can name every setting it left
// out in one message at its end.
using Refusals = std::vector<std::string>;

// Why a box's text may not be sent, or an empty text when it may. An empty
// box would ask the controller to take a value nobody chose; a byte outside
// printable ASCII (STX and ETX among them, or what a pasted character
// became) would break the frame or write a value nobody typed.
std::string ValueProblem(std::string_view value);

// A setting write as it would go out: its payload and the store its reply
// needs, or, when the value may not be sent, the text that says why. Lets a
// front end check every value before anything is sent.
struct PlannedWrite {
    std::string payload;
    std::uint16_t replyStore = 0;
    std::string refusal;  // empty when the write may go out
};

PlannedWrite PlanValueSetting(const DialogAccess& dlg, const ValueSetting& setting);
PlannedWrite PlanLiveValue(const DialogAccess& dlg, const ValueSetting& setting);
PlannedWrite PlanTable(const DialogAccess& dlg, const TableSetting& table);
PlannedWrite PlanChannel(const DialogAccess& dlg, const ChannelSetting& channel);
PlannedWrite PlanCommInterface(const DialogAccess& dlg);

// Sends `prefix` followed by the control's text, then receives one reply and
// ignores it. A text that is empty, holds a byte outside printable ASCII, or
// does not fit `commandStore` (with its NUL) is refused, never cut.
void SendEditValue(DialogAccess& dlg, std::string_view prefix, int controlId,
                   std::uint16_t commandStore, std::uint16_t replyStore, std::string_view label,
                   Refusals* refusals = nullptr);

// The setting write of a single value, with its range check where it has one.
void WriteValueSetting(DialogAccess& dlg, const ValueSetting& setting,
                       Refusals* refusals = nullptr);

// The live form of a throttle position, sent at once by its button.
void SendLiveValue(DialogAccess& dlg, const ValueSetting& setting);

// Hands the throttle back to the controller ("tf").
void SendThrottleReturn();

void WriteChannel(DialogAccess& dlg, const ChannelSetting& channel, Refusals* refusals = nullptr);
// Refused while no interface button is checked.
void WriteCommInterface(DialogAccess& dlg, Refusals* refusals = nullptr);

// Appends the edit box's text and one blank to a table payload.
void AppendEditField(std::string& payload, const DialogAccess& dlg, int editId);
// Sends all the table's values or, when any box may not be sent, none.
void WriteTable(DialogAccess& dlg, const TableSetting& table, Refusals* refusals = nullptr);

// A click on an interface radio button: that button checked, the others
// not, and the channel lists enabled unless the interface is PWM. Sends
// nothing.
void SelectInterface(DialogAccess& dlg, int radioId);

// Sends a payload that is already known to fit, then receives one reply
// into a store of `replyStore` bytes and ignores it. False when the command
// could not be sent (no port open); a missing reply still counts as sent.
bool SendAndIgnoreReply(std::string_view payload, std::uint16_t replyStore);

}  // namespace zn84
