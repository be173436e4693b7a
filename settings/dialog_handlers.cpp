// The dialog's settings handlers. Each is one call into the settings code,
// which reads and fills the controls through DialogAccess.
#include "app/main_dialog.h"
#include "settings/catalogue.h"
#include "settings/read_settings.h"
#include "settings/setting_writes.h"
#include "settings/store_commands.h"

namespace zn84 {

// READ into this dialog. Replies whose check byte fails are shown as they are, and the outcome
// ReadSettings returns is not used here.
void CZN62Dlg::OnBnClickedRead() { ReadSettings(*this); }

// Each throttle button sends the live command of its setting with the text of that setting's edit.
// A refusal (empty box, unsendable character, too long) goes to a message box, since SendLiveValue
// takes no refusal list.
void CZN62Dlg::OnBnClickedThClose() { SendLiveValue(*this, settings::kThrottleClosed); }
void CZN62Dlg::OnBnClickedThIdle() { SendLiveValue(*this, settings::kThrottleIdle); }
void CZN62Dlg::OnBnClickedThOpen() { SendLiveValue(*this, settings::kThrottleOpen); }
void CZN62Dlg::OnThStart() { SendLiveValue(*this, settings::kThrottleStart); }
// Sends one fixed command that takes no value from the dialog, and ignores the reply.
void CZN62Dlg::OnBnClickedThReturn() { SendThrottleReturn(); }

void CZN62Dlg::OnBnClickedSaveSettings() { SaveSettings(*this); }
void CZN62Dlg::OnBnClickedInitializeSettings() { InitializeSettings(*this); }
void CZN62Dlg::OnBnClickedBuzzOff() { BuzzOff(); }
void CZN62Dlg::OnReadNumberedValue() { ReadNumberedValue(*this); }
void CZN62Dlg::OnWriteNumberedValue() { WriteNumberedValue(*this); }

// Checks only the clicked radio button and enables or disables the channel lists by whether that
// interface uses them. Nothing is sent.
void CZN62Dlg::OnBnClickedPwm() { SelectInterface(*this, ctl::kPwm); }
void CZN62Dlg::OnBnClickedSbus2() { SelectInterface(*this, ctl::kSbus2); }
void CZN62Dlg::OnBnClickedSbus() { SelectInterface(*this, ctl::kSbus); }
void CZN62Dlg::OnBnClickedRs485() { SelectInterface(*this, ctl::kRs485); }

void CZN62Dlg::WriteThrottleClosedPosition() { WriteValueSetting(*this, settings::kThrottleClosed); }
void CZN62Dlg::WriteThrottleIdlePosition() { WriteValueSetting(*this, settings::kThrottleIdle); }
void CZN62Dlg::WriteThrottleOpenPosition() { WriteValueSetting(*this, settings::kThrottleOpen); }
void CZN62Dlg::WriteThrottleStartPosition() { WriteValueSetting(*this, settings::kThrottleStart); }
void CZN62Dlg::WriteIdlingSpeed() { WriteValueSetting(*this, settings::kIdlingSpeed); }
void CZN62Dlg::WriteMaxSpeed() { WriteValueSetting(*this, settings::kMaxSpeed); }
void CZN62Dlg::WriteEndOfStartingMode() { WriteValueSetting(*this, settings::kEndOfStartingMode); }
void CZN62Dlg::WriteFuelIncreaseRate() { WriteValueSetting(*this, settings::kFuelIncreaseRate); }
void CZN62Dlg::WriteTrimCenterPosition() { WriteValueSetting(*this, settings::kTrimCenter); }
void CZN62Dlg::WriteHeadTempCompensation() { WriteTable(*this, settings::kHeadTempCompensation); }
void CZN62Dlg::WriteAltitudeCorrection() { WriteTable(*this, settings::kAltitudeCorrection); }
// Each of these picks its channel by position in kChannels, so the four handlers depend on that
// array's order.
void CZN62Dlg::WriteThrottleChannel() { WriteChannel(*this, kChannels[0]); }
void CZN62Dlg::WriteStarterChannel() { WriteChannel(*this, kChannels[1]); }
void CZN62Dlg::WriteFuelTrimChannel() { WriteChannel(*this, kChannels[2]); }
void CZN62Dlg::WriteIgnitionSwitchChannel() { WriteChannel(*this, kChannels[3]); }
// Qualified because the member of the same name hides the namespace function inside the class.
void CZN62Dlg::WriteCommInterface() { zn84::WriteCommInterface(*this); }

}  // namespace zn84
