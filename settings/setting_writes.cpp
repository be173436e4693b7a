/*
 * Turns dialog contents into controller writes in two steps. A Plan function reads the controls
 * and yields a PlannedWrite, which is either a payload with its reply store or a refusal text.
 * Carry then sends the payload or reports the refusal. The Plan functions only read the dialog, so
 * a front end can plan writes before sending any. A refusal goes into the Refusals list when one
 * is given and into a message box otherwise.
 */
#include "settings/setting_writes.h"

#include <string>
#include <vector>

#include "link/app_message.h"
#include "link/exchange.h"
#include "settings/text_rules.h"

namespace zn84 {
namespace {

bool Fits(std::size_t payloadLength, std::uint16_t commandStore) {
    // One byte of the store stays beyond the payload: a store of 16 takes at most 15 payload
    // bytes.
    return payloadLength + 1 <= commandStore;
}

void Refuse(std::string text, Refusals* refusals) {
    if (refusals) {
        refusals->push_back(std::move(text));
    } else {
        AppMessageBox(text);
    }
}

// With label Idle, room 5 and several false this gives "Idle: the value has more than 5 characters
// and was not sent."
std::string TooLongText(std::string_view label, std::size_t room, bool several) {
    std::string text(label);
    text += several ? ": the values have more than " : ": the value has more than ";
    text += std::to_string(room);
    text += several ? " characters in all and were not sent." : " characters and was not sent.";
    return text;
}

}  // namespace

std::string ValueProblem(std::string_view value) {
    if (value.empty()) return "the box is empty";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Only printable ASCII, 0x20 to 0x7E, passes, so a blank is allowed but a tab or any
        // Latin-1 letter is not.
        if (byte < 0x20 || byte > 0x7E) return "it holds a character that cannot be sent";
    }
    return {};
}

bool SendAndIgnoreReply(std::string_view payload, std::uint16_t replyStore) {
    if (SendCommand(payload) == -1) return false;
    std::vector<std::uint8_t> reply(replyStore);
    // The reply is received into a scratch buffer of replyStore bytes and its result is not
    // checked. Only a failed send returns false.
    ReceiveReply(reply.data(), replyStore);
    return true;
}

namespace {

PlannedWrite Refused(std::string text) {
    PlannedWrite write;
    write.refusal = std::move(text);
    return write;
}

PlannedWrite PlanEditValue(const DialogAccess& dlg, std::string_view prefix, int controlId,
                           std::uint16_t commandStore, std::uint16_t replyStore,
                           std::string_view label) {
    const std::string value = dlg.ControlBytes(controlId);
    if (const std::string problem = ValueProblem(value); !problem.empty()) {
        return Refused(std::string(label) + ": " + problem + ", so nothing was sent.");
    }
    std::string payload = std::string(prefix) + value;
    // Room is the store less one byte and less the prefix. With a store of 16 and a 4-byte prefix
    // a value may have 11 characters, and a 12th makes the payload 16, which fails Fits.
    if (!Fits(payload.size(), commandStore)) {
        // A cut number is a different number: send nothing rather than part.
        return Refused(TooLongText(label, commandStore - 1u - prefix.size(), false));
    }
    // An empty refusal marks the write as one to send.
    return {std::move(payload), replyStore, {}};
}

void Carry(const PlannedWrite& write, Refusals* refusals) {
    if (!write.refusal.empty()) {
        Refuse(write.refusal, refusals);
        return;
    }
    SendAndIgnoreReply(write.payload, write.replyStore);
}

}  // namespace

void SendEditValue(DialogAccess& dlg, std::string_view prefix, int controlId,
                   std::uint16_t commandStore, std::uint16_t replyStore, std::string_view label,
                   Refusals* refusals) {
    Carry(PlanEditValue(dlg, prefix, controlId, commandStore, replyStore, label), refusals);
}

PlannedWrite PlanValueSetting(const DialogAccess& dlg, const ValueSetting& setting) {
    // A nonzero maxValue bounds the number in the edit. Beyond it the write is refused with
    // kMaxSpeedMessage before the text itself is checked.
    if (setting.maxValue != 0 &&
        ParseSignedDecimal(dlg.ControlBytes(setting.editId)) > setting.maxValue) {
        return Refused(std::string(kMaxSpeedMessage));
    }
    return PlanEditValue(dlg, setting.writeCommand, setting.editId, setting.commandStore,
                         setting.replyStore, setting.label);
}

PlannedWrite PlanLiveValue(const DialogAccess& dlg, const ValueSetting& setting) {
    return PlanEditValue(dlg, setting.liveCommand, setting.editId, setting.commandStore,
                         setting.replyStore, setting.label);
}

PlannedWrite PlanChannel(const DialogAccess& dlg, const ChannelSetting& channel) {
    // A channel's value is the text of the selected item in its list, as ControlBytes reports it.
    return PlanEditValue(dlg, channel.writeCommand, channel.comboId, kChannelStore, kChannelStore,
                         channel.label);
}

PlannedWrite PlanCommInterface(const DialogAccess& dlg) {
    std::string code;
    // When several radio buttons are checked, the last one in kInterfaceWriteOrder wins.
    for (const InterfaceChoice& choice : kInterfaceWriteOrder) {
        if (dlg.IsControlChecked(choice.radioId)) code = std::to_string(choice.code);
    }
    if (code.empty()) {
        return Refused(std::string(kInterfaceLabel) +
                       ": no interface is chosen, so nothing was sent.");
    }
    return {std::string(kInterfaceWrite) + code, kInterfaceStore, {}};
}

PlannedWrite PlanTable(const DialogAccess& dlg, const TableSetting& table) {
    for (int id : table.fieldIds) {
        if (const std::string problem = ValueProblem(dlg.ControlBytes(id)); !problem.empty()) {
            // The values only make sense together: one bad box holds back all.
            return Refused(std::string(table.label) +
                           ": a box is empty or holds a character that "
                           "cannot be sent, so none of the values were sent.");
        }
    }
    std::string payload(table.writeCommand);
    for (int id : table.fieldIds) AppendEditField(payload, dlg, id);
    if (!Fits(payload.size(), table.commandStore)) {
        // Room also loses one byte per field, since AppendEditField puts a blank after each one,
        // the last included. A store of 40, a 4-byte command and 3 fields leave 32 characters of
        // values.
        return Refused(TooLongText(
            table.label,
            table.commandStore - 1u - table.writeCommand.size() - table.fieldIds.size(), true));
    }
    return {std::move(payload), table.replyStore, {}};
}

void WriteValueSetting(DialogAccess& dlg, const ValueSetting& setting, Refusals* refusals) {
    Carry(PlanValueSetting(dlg, setting), refusals);
}

void SendLiveValue(DialogAccess& dlg, const ValueSetting& setting) {
    // No refusal list is passed, so a refusal here always ends in a message box.
    Carry(PlanLiveValue(dlg, setting), nullptr);
}

void SendThrottleReturn() { SendAndIgnoreReply(kThrottleReturn, kOneShotReplyStore); }

void WriteChannel(DialogAccess& dlg, const ChannelSetting& channel, Refusals* refusals) {
    Carry(PlanChannel(dlg, channel), refusals);
}

void WriteCommInterface(DialogAccess& dlg, Refusals* refusals) {
    Carry(PlanCommInterface(dlg), refusals);
}

void AppendEditField(std::string& payload, const DialogAccess& dlg, int editId) {
    payload += dlg.ControlBytes(editId);
    payload += ' ';
}

void WriteTable(DialogAccess& dlg, const TableSetting& table, Refusals* refusals) {
    Carry(PlanTable(dlg, table), refusals);
}

void SelectInterface(DialogAccess& dlg, int radioId) {
    // A radio id not found among kInterfaces keeps the channel lists enabled and unchecks every
    // radio button.
    bool channelsUsed = true;
    for (const InterfaceChoice& choice : kInterfaces) {
        if (choice.radioId == radioId) channelsUsed = choice.channelsUsed;
    }
    for (const ChannelSetting& channel : kChannels)
        dlg.EnableControl(channel.comboId, channelsUsed);
    for (const InterfaceChoice& choice : kInterfaces) {
        dlg.SetControlChecked(choice.radioId, choice.radioId == radioId);
    }
}

}  // namespace zn84
