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

void Refuse(std::string text, Refusals* refusals) {
    if (refusals) {
        refusals->push_back(std::move(text));
    } else {
        AppMessageBox(text);
    }
}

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
        if (byte < 0x20 || byte > 0x7E) return "it holds a character that cannot be sent";
    }
    return {};
}

bool SendAndIgnoreReply(std::string_view payload, std::uint16_t replyStore) {
    if (SendCommand(payload) == -1) return false;
    std::vector<std::uint8_t> reply(replyStore);
    ReceiveReply(reply.data(), replyStore);
    return true;
}

void SendEditValue(DialogAccess& dlg, std::string_view prefix, int controlId,
                   std::uint16_t commandStore, std::uint16_t replyStore, std::string_view label,
                   Refusals* refusals) {
    const std::string value = dlg.ControlBytes(controlId);
    if (const std::string problem = ValueProblem(value); !problem.empty()) {
        Refuse(std::string(label) + ": " + problem + ", so nothing was sent.", refusals);
        return;
    }
    const std::string payload = std::string(prefix) + value;
    if (!Fits(payload.size(), commandStore)) {
        // A cut number is a different number: send nothing rather than part.
        Refuse(TooLongText(label, commandStore - 1u - prefix.size(), false), refusals);
        return;
    }
    SendAndIgnoreReply(payload, replyStore);
}

void WriteValueSetting(DialogAccess& dlg, const ValueSetting& setting, Refusals* refusals) {
    if (setting.maxValue != 0 &&
        ParseSignedDecimal(dlg.ControlBytes(setting.editId)) > setting.maxValue) {
        Refuse(std::string(kMaxSpeedMessage), refusals);
        return;
    }
    SendEditValue(dlg, setting.writeCommand, setting.editId, setting.commandStore,
                  setting.replyStore, setting.label, refusals);
}

void SendLiveValue(DialogAccess& dlg, const ValueSetting& setting) {
    SendEditValue(dlg, setting.liveCommand, setting.editId, setting.commandStore,
                  setting.replyStore, setting.label);
}

void SendThrottleReturn() { SendAndIgnoreReply(kThrottleReturn, kOneShotReplyStore); }

void WriteChannel(DialogAccess& dlg, const ChannelSetting& channel, Refusals* refusals) {
    SendEditValue(dlg, channel.writeCommand, channel.comboId, kChannelStore, kChannelStore,
                  channel.label, refusals);
}

void WriteCommInterface(DialogAccess& dlg, Refusals* refusals) {
    std::string code;
    for (const InterfaceChoice& choice : kInterfaceWriteOrder) {
        if (dlg.IsControlChecked(choice.radioId)) code = std::to_string(choice.code);
    }
    if (code.empty()) {
        Refuse(std::string(kInterfaceLabel) + ": no interface is chosen, so nothing was sent.",
               refusals);
        return;
    }
    SendAndIgnoreReply(std::string(kInterfaceWrite) + code, kInterfaceStore);
}

void AppendEditField(std::string& payload, const DialogAccess& dlg, int editId) {
    payload += dlg.ControlBytes(editId);
    payload += ' ';
}

void WriteTable(DialogAccess& dlg, const TableSetting& table, Refusals* refusals) {
    for (int id : table.fieldIds) {
        if (const std::string problem = ValueProblem(dlg.ControlBytes(id)); !problem.empty()) {
            // The values only make sense together: one bad box holds back all.
            Refuse(std::string(table.label) + ": a box is empty or holds a character that "
                                              "cannot be sent, so none of the values were sent.",
                   refusals);
            return;
        }
    }
    std::string payload(table.writeCommand);
    for (int id : table.fieldIds) AppendEditField(payload, dlg, id);
    if (!Fits(payload.size(), table.commandStore)) {
        Refuse(TooLongText(table.label,
                           table.commandStore - 1u - table.writeCommand.size() -
                               table.fieldIds.size(),
                           true),
               refusals);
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
