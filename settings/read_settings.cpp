/*
 * Runs READ as a fixed chain of exchanges: interface, channel lists, single values, the two
 * tables, then model, version and serial, then the totals. Each reply is written into its control
 * as soon as it arrives. ReadExchange does one exchange at a time and keeps the ReadOutcome,
 * recording each command before it is asked so that a failure reports where READ stopped. The two
 * public entry points differ only in whether ReadExchange repeats a reply whose check byte fails.
 */
#include "settings/read_settings.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "link/exchange.h"
#include "settings/catalogue.h"
#include "settings/text_rules.h"

namespace zn84 {
namespace {

constexpr std::uint16_t kReplyStore = 150;

// One exchange of READ. The reply is the stored payload up to its NUL.
class ReadExchange {
  public:
    explicit ReadExchange(bool repeatBadCheck) : repeatBadCheck_(repeatBadCheck) {}

    std::optional<std::string> Ask(std::string_view command) {
        outcome_.failedCommand = command;
        if (repeatBadCheck_) {
            bool badCheck = false;
            const auto result =
                ExchangeRepeatingBadCheck(command, store_.data(), kReplyStore, badCheck);
            outcome_.badCheck = badCheck;
            // A bad check byte after the repeat ends READ as a failure even when the exchange
            // returned data.
            if (result == -1 || badCheck) return std::nullopt;
        } else {
            if (SendCommand(command) == -1) return std::nullopt;
            // A reply with a bad check byte is used like a good one.
            if (ReceiveReply(store_.data(), kReplyStore) == -1) return std::nullopt;
        }
        // strnlen stops at kReplyStore, so a reply without a NUL gives all of the store's bytes.
        return std::string(reinterpret_cast<const char*>(store_.data()),
                           strnlen(reinterpret_cast<const char*>(store_.data()), kReplyStore));
    }

    ReadOutcome Complete() {
        // Starts from a fresh outcome because failedCommand still holds the last command asked,
        // which succeeded.
        outcome_ = ReadOutcome{};
        outcome_.complete = true;
        outcome_.settingsRead = true;
        return outcome_;
    }
    void SettingsRead() { outcome_.settingsRead = true; }
    const ReadOutcome& Failed() const { return outcome_; }

  private:
    bool repeatBadCheck_;
    ReadOutcome outcome_;
    std::array<std::uint8_t, kReplyStore> store_{};
};

void ShowInterface(DialogAccess& dlg, std::uint16_t code) {
    const InterfaceChoice* match = nullptr;
    for (const InterfaceChoice& choice : kInterfaces) {
        // When several entries share a code, the last matching one wins.
        if (choice.code == code) match = &choice;
    }
    // Codes without a button (3, 4, anything above 5) still mean a bus.
    const bool channelsUsed = match ? match->channelsUsed : true;
    for (const ChannelSetting& channel : kChannels)
        dlg.EnableControl(channel.comboId, channelsUsed);
    // An unknown code leaves the radio buttons as they were.
    if (!match) return;
    for (const InterfaceChoice& choice : kInterfaces) {
        dlg.SetControlChecked(choice.radioId, &choice == match);
    }
}

// The field order of the single values READ asks for.
const ValueSetting* const kReadValues[] = {
    &settings::kThrottleClosed, &settings::kThrottleIdle,     &settings::kThrottleOpen,
    &settings::kThrottleStart,  &settings::kIdlingSpeed,      &settings::kMaxSpeed,
    &settings::kTrimCenter,     &settings::kFuelIncreaseRate, &settings::kEndOfStartingMode,
};

void ShowTable(DialogAccess& dlg, const TableSetting& table, std::string_view reply) {
    const auto fields = TableFields(reply, table.fieldIds.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // A field the reply lacks empties its box rather than keeping the old value.
        dlg.SetControlBytes(table.fieldIds[k], fields[k].value_or(std::string()));
    }
}

ReadOutcome ReadInto(DialogAccess& dlg, ReadExchange& link) {
    auto reply = link.Ask(kInterfaceRead);
    if (!reply) return link.Failed();
    ShowInterface(dlg, ParseInterfaceCode(*reply));

    for (const ChannelSetting& channel : kChannels) {
        if (!(reply = link.Ask(channel.readCommand))) return link.Failed();
        dlg.SelectItem(channel.comboId, ChannelItemIndex(*reply));
    }

    for (const ValueSetting* setting : kReadValues) {
        if (!(reply = link.Ask(setting->readCommand))) return link.Failed();
        dlg.SetControlBytes(setting->editId, *reply);
    }

    for (const TableSetting* table :
         {&settings::kHeadTempCompensation, &settings::kAltitudeCorrection}) {
        if (!(reply = link.Ask(table->readCommand))) return link.Failed();
        ShowTable(dlg, *table, *reply);
    }

    // All three replies are needed before the identification box changes, so a failure among them
    // leaves that box as it was.
    const auto model = link.Ask(kModelRead);
    if (!model) return link.Failed();
    const auto version = link.Ask(kVersionRead);
    if (!version) return link.Failed();
    const auto serial = link.Ask(kSerialRead);
    if (!serial) return link.Failed();
    dlg.SetControlBytes(kIdentificationId, IdentificationLine(*model, *version, *serial));
    // This is marked before the totals, so a failure among them still reports settingsRead.
    link.SettingsRead();

    for (const TotalRecord& total : kTotals) {
        if (!(reply = link.Ask(total.command))) return link.Failed();
        // A reply too short to hold a count leaves the box as it was.
        if (const auto count = TotalsCount(*reply)) {
            dlg.SetControlBytes(total.editId, TotalsText(*count, total.isTime));
        }
    }
    return link.Complete();
}

}  // namespace

ReadOutcome ReadSettings(DialogAccess& dlg) {
    ReadExchange link(false);
    return ReadInto(dlg, link);
}

ReadOutcome ReadSettingsChecked(DialogAccess& dlg) {
    ReadExchange link(true);
    return ReadInto(dlg, link);
}

}  // namespace zn84
