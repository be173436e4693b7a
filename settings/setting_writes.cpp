#include "settings/setting_writes.h"

#include <string>
#include <vector>

#include "link/app_message.h"
#include "link/exchange.h"
#include "settings/text_rules.h"

namespace zn84 {
namespace {

bool Fits(std::size_t payloadLength, std::uint16_t commandStore) {
    return payloadLength + 1 <= commandStore;
}

void TellTooLong(std::string_view label, std::size_t room, bool several) {
    std::string text(label);
    text += several ? ": the values have more than " : ": the value has more than ";
    text += std::to_string(room);
    text += several ? " characters in all and were not sent." : " characters and was not sent.";
    AppMessageBox(text);
}

}  // namespace

bool SendAndIgnoreReply(std::string_view payload, std::uint16_t replyStore) {
    if (SendCommand(payload) == -1) return false;
    std::vector<std::uint8_t> reply(replyStore);
    ReceiveReply(reply.data(), replyStore);
    return true;
}

void SendEditValue(DialogAccess& dlg, std::string_view prefix, int controlId,
                   std::uint16_t commandStore, std::uint16_t replyStore, std::string_view label) {
    std::string payload(prefix);
    payload += dlg.ControlBytes(controlId);
    if (!Fits(payload.size(), commandStore)) {
        // A cut number is a different number: send nothing rather than part.
        TellTooLong(label, commandStore - 1u - prefix.size(), false);
        return;
    }
    SendAndIgnoreReply(payload, replyStore);
}

void WriteValueSetting(DialogAccess& dlg, const ValueSetting& setting) {
    if (setting.maxValue != 0 &&
        ParseSignedDecimal(dlg.ControlBytes(setting.editId)) > setting.maxValue) {
        AppMessageBox(kMaxSpeedMessage);
        return;
    }
    SendEditValue(dlg, setting.writeCommand, setting.editId, setting.commandStore,
                  setting.replyStore, setting.label);
}

void SendLiveValue(DialogAccess& dlg, const ValueSetting& setting) {
    SendEditValue(dlg, setting.liveCommand, setting.editId, setting.commandStore,
                  setting.replyStore, setting.label);
}

void SendThrottleReturn() { SendAndIgnoreReply(kThrottleReturn, kOneShotReplyStore); }

void WriteChannel(DialogAccess& dlg, const ChannelSetting& channel) {
    SendEditValue(dlg, channel.writeCommand, channel.comboId, kChannelStore, kChannelStore,
                  channel.label);
}

void WriteCommInterface(DialogAccess& dlg) {
    std::string code;
    for (const InterfaceChoice& choice : kInterfaceWriteOrder) {
        if (dlg.IsControlChecked(choice.radioId)) code = std::to_string(choice.code);
    }
    SendAndIgnoreReply(std::string(kInterfaceWrite) + code, kInterfaceStore);
}

void AppendEditField(std::string& payload, const DialogAccess& dlg, int editId) {
    payload += dlg.ControlBytes(editId);
    payload += ' ';
}

void WriteTable(DialogAccess& dlg, const TableSetting& table) {
    std::string payload(table.writeCommand);
    for (int id : table.fieldIds) AppendEditField(payload, dlg, id);
    if (!Fits(payload.size(), table.commandStore)) {
        TellTooLong(table.label,
                    table.commandStore - 1u - table.writeCommand.size() - table.fieldIds.size(),
                    true);
        return;
    }
    SendAndIgnoreReply(payload, table.replyStore);
}

void SelectInterface(DialogAccess& dlg, int radioId) {
    bool channelsUsed = true;
    for (const InterfaceChoice& choice : kInterfaces) {
        if (choice.radioId == radioId) channelsUsed = choice.channelsUsed;
    }
    for (const ChannelSetting& channel : kChannels) dlg.EnableControl(channel.comboId, channelsUsed);
    for (const InterfaceChoice& choice : kInterfaces) {
        dlg.SetControlChecked(choice.radioId, choice.radioId == radioId);
    }
}

}  // namespace zn84
