/*
 * Runs the dialog's one-shot commands: writing every setting, storing, initialising, silencing the
 * buzzer, and reading or writing one numbered value. Save and Initialize send their command
 * through SendThenRead, which ignores the reply and then reads every setting back, so the dialog
 * ends up showing what the controller actually holds. WriteAllSettings sends the writes in a fixed
 * order and collects refusals, and SaveSettings reports them in one message only after the
 * read-back. The numbered-value commands check the edit texts, build one payload and refuse it
 * when the payload plus one byte exceeds kNumberedStore.
 */
#include "settings/store_commands.h"

#include <array>
#include <string>

#include "link/app_message.h"
#include "link/codecs.h"
#include "link/comm_port.h"
#include "link/exchange.h"
#include "settings/catalogue.h"
#include "settings/read_settings.h"
#include "settings/setting_writes.h"

namespace zn84 {
namespace {

// The controller stores what it was sent only on the store command, and READ
// then shows what it really holds.
ReadOutcome SendThenRead(DialogAccess& dlg, std::string_view command) {
    // A command that could not be sent gives an empty outcome and no read, so the dialog keeps its
    // current texts.
    if (!SendAndIgnoreReply(command, kOneShotReplyStore)) return {};
    return ReadSettings(dlg);
}

bool HasNumberedEdits(const DialogAccess& dlg) {
    return dlg.HasControl(kNumberEditId) && dlg.HasControl(kNumberValueEditId);
}

void TellNumberedTooLong(std::string_view what) {
    AppMessageBox(std::string("Numbered value: ") + std::string(what) +
                  " too long; nothing was sent.");
}

// The same refusal as a setting write's: nothing empty, nothing that is not
// printable ASCII (an STX or ETX would break the frame).
bool NumberedTextSendable(std::string_view what, std::string_view text) {
    // An empty problem text means the text may be sent; anything else is shown to the user and
    // stops the command.
    const std::string problem = ValueProblem(text);
    if (problem.empty()) return true;
    AppMessageBox("Numbered value: " + std::string(what) + ": " + problem +
                  ", so nothing was sent.");
    return false;
}

}  // namespace

void WriteAllSettings(DialogAccess& dlg, Refusals* refusals) {
    // Nine single-value settings, then the two tables, each channel and the interface, in that
    // order; Save sends them in exactly this sequence.
    for (const ValueSetting* setting :
         {&settings::kThrottleClosed, &settings::kThrottleIdle, &settings::kThrottleOpen,
          &settings::kThrottleStart, &settings::kIdlingSpeed, &settings::kMaxSpeed,
          &settings::kEndOfStartingMode, &settings::kFuelIncreaseRate, &settings::kTrimCenter}) {
        WriteValueSetting(dlg, *setting, refusals);
    }
    WriteTable(dlg, settings::kHeadTempCompensation, refusals);
    WriteTable(dlg, settings::kAltitudeCorrection, refusals);
    for (const ChannelSetting& channel : kChannels) WriteChannel(dlg, channel, refusals);
    WriteCommInterface(dlg, refusals);
}

ReadOutcome SaveSettings(DialogAccess& dlg) {
    if (!AppConfirm(kSaveQuestion)) return {};
    Refusals refusals;
    WriteAllSettings(dlg, &refusals);
    // Store and read-back happen even when some writes were refused, so the settings that were
    // sent are still kept.
    const ReadOutcome readBack = SendThenRead(dlg, kStoreSettings);
    // After the device went away, that one message says it all.
    if (refusals.empty() || CommPortHasGone()) return readBack;
    // Told after the read-back, so the boxes already show what the
    // controller holds for the settings named here.
    std::string text = "These settings were not sent; the controller keeps its own values:";
    // Each refused setting goes on its own line beneath the heading.
    for (const std::string& refusal : refusals) text += "\n" + refusal;
    AppMessageBox(text);
    return readBack;
}

// No question is asked here; when the store command cannot be sent, no read-back follows and the
// outcome names kStoreSettings as the failed command.
ReadOutcome SaveSettingsChecked(DialogAccess& dlg, Refusals& refusals) {
    WriteAllSettings(dlg, &refusals);
    if (!StoreSettings()) {
        ReadOutcome outcome;
        outcome.failedCommand = kStoreSettings;
        return outcome;
    }
    return ReadSettingsChecked(dlg);
}

bool StoreSettings() { return SendAndIgnoreReply(kStoreSettings, kOneShotReplyStore); }

void InitializeSettings(DialogAccess& dlg) {
    if (!AppConfirm(kInitializeQuestion)) return;
    // The read outcome is dropped; the dialog's texts alone show the result.
    SendThenRead(dlg, kInitializeSettings);
}

void BuzzOff() { SendAndIgnoreReply(kBuzzerOff, kOneShotReplyStore); }

void ReadNumberedValue(DialogAccess& dlg) {
    if (!HasNumberedEdits(dlg)) return;
    const std::string number = dlg.ControlBytes(kNumberEditId);
    if (!NumberedTextSendable("the number", number)) return;
    const std::string payload = std::string(kNumberedRead) + number;
    if (payload.size() + 1 > kNumberedStore) {
        TellNumberedTooLong("the number is");
        return;
    }
    if (SendCommand(payload) == -1) return;
    // The buffer is zero-filled, so the reply text ends at its first zero byte.
    std::array<std::uint8_t, kNumberedStore> store{};
    if (ReceiveReply(store.data(), kNumberedStore) == -1) return;

    // "0", blanks, four hexadecimal digits; any other status shows nothing.
    const std::string reply(reinterpret_cast<const char*>(store.data()));
    // For example, the reply "0 00FF" passes this check, skips one blank to reach "00FF", and
    // yields 255.
    if (reply.empty() || reply[0] != '0') return;
    std::size_t pos = 1;
    while (pos < reply.size() && reply[pos] == ' ') ++pos;
    if (reply.size() - pos < 4) return;
    std::uint16_t value = 0;
    HexToInt16(reply.data() + pos, value);
    char field[7];
    // The 16 bits are passed as a signed value, so FFFF is formatted as -1, not 65535.
    FormatInt16Field(field, static_cast<std::int16_t>(value));
    std::string_view text(field);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Leading blanks from the fixed-width field are cut before the text goes into the value edit.
    dlg.SetControlBytes(kNumberValueEditId, text);
}

void WriteNumberedValue(DialogAccess& dlg) {
    if (!HasNumberedEdits(dlg)) return;
    const std::string number = dlg.ControlBytes(kNumberEditId);
    const std::string value = dlg.ControlBytes(kNumberValueEditId);
    if (!NumberedTextSendable("the number", number) || !NumberedTextSendable("the value", value)) {
        return;
    }
    // Write prefix, number, one blank, then the value, in the form "prefix12 345".
    const std::string payload = std::string(kNumberedWrite) + number + " " + value;
    if (payload.size() + 1 > kNumberedStore) {
        TellNumberedTooLong("the number and value together are");
        return;
    }
    // The reply is not checked, so the value edit keeps what the user typed.
    SendAndIgnoreReply(payload, kNumberedStore);
}

}  // namespace zn84
