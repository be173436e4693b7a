// The dialog's settings handlers. Each is one call into the settings code,
// which reads and fills the controls through DialogAccess.
#include "dialog/czn62_dlg.h"
#include "res/dialog_template.h"
#include "settings/catalogue.h"
#include "settings/read_settings.h"
#include "settings/setting_writes.h"
#include "settings/store_commands.h"

namespace zn84 {

// READ and Save end with the unit's whole settings in the dialog: the
// moments its history is kept.
void CZN62Dlg::OnBnClickedRead() { RecordUnit(ReadSettings(m_dlg), history::Event::kRead); }

// Each throttle button sends the position held in its setting's field as a live value. OnThStart
// does the same for the start position, but only command 1034 runs it.
void CZN62Dlg::OnBnClickedThClose() { SendLiveValue(m_dlg, settings::kThrottleClosed); }
void CZN62Dlg::OnBnClickedThIdle() { SendLiveValue(m_dlg, settings::kThrottleIdle); }
void CZN62Dlg::OnBnClickedThOpen() { SendLiveValue(m_dlg, settings::kThrottleOpen); }
void CZN62Dlg::OnThStart() { SendLiveValue(m_dlg, settings::kThrottleStart); }
// SendThrottleReturn is given no DialogAccess, so this handler passes no field through m_dlg.
void CZN62Dlg::OnBnClickedThReturn() { SendThrottleReturn(); }

// Save keeps a snapshot with the kSave event only when its read-back brought every setting and a
// history folder is set. Initialize never calls RecordUnit, so it keeps none. All three run under
// the wait cursor that OnCommand sets.
void CZN62Dlg::OnBnClickedSaveSettings() { RecordUnit(SaveSettings(m_dlg), history::Event::kSave); }
void CZN62Dlg::OnBnClickedInitializeSettings() { InitializeSettings(m_dlg); }
void CZN62Dlg::OnBnClickedBuzzOff() { BuzzOff(); }
void CZN62Dlg::OnReadNumberedValue() { ReadNumberedValue(m_dlg); }
void CZN62Dlg::OnWriteNumberedValue() { WriteNumberedValue(m_dlg); }

// Every interface button passes its own identifier to the one SelectInterface call.
void CZN62Dlg::OnBnClickedPwm() { SelectInterface(m_dlg, idc::kPwm); }
void CZN62Dlg::OnBnClickedSbus2() { SelectInterface(m_dlg, idc::kSbus2); }
void CZN62Dlg::OnBnClickedSbus() { SelectInterface(m_dlg, idc::kSbus); }
void CZN62Dlg::OnBnClickedRs485() { SelectInterface(m_dlg, idc::kRs485); }

// Single values go through WriteValueSetting, with the catalogue entry naming which setting's
// field is written.
void CZN62Dlg::WriteThrottleClosedPosition() {
    WriteValueSetting(m_dlg, settings::kThrottleClosed);
}
void CZN62Dlg::WriteThrottleIdlePosition() { WriteValueSetting(m_dlg, settings::kThrottleIdle); }
void CZN62Dlg::WriteThrottleOpenPosition() { WriteValueSetting(m_dlg, settings::kThrottleOpen); }
void CZN62Dlg::WriteThrottleStartPosition() { WriteValueSetting(m_dlg, settings::kThrottleStart); }
void CZN62Dlg::WriteIdlingSpeed() { WriteValueSetting(m_dlg, settings::kIdlingSpeed); }
void CZN62Dlg::WriteMaxSpeed() { WriteValueSetting(m_dlg, settings::kMaxSpeed); }
void CZN62Dlg::WriteEndOfStartingMode() { WriteValueSetting(m_dlg, settings::kEndOfStartingMode); }
void CZN62Dlg::WriteFuelIncreaseRate() { WriteValueSetting(m_dlg, settings::kFuelIncreaseRate); }
void CZN62Dlg::WriteTrimCenterPosition() { WriteValueSetting(m_dlg, settings::kTrimCenter); }
// The two tables go through WriteTable with their catalogue entry instead.
void CZN62Dlg::WriteHeadTempCompensation() { WriteTable(m_dlg, settings::kHeadTempCompensation); }
void CZN62Dlg::WriteAltitudeCorrection() { WriteTable(m_dlg, settings::kAltitudeCorrection); }
// The channel handlers choose by position in kChannels: throttle 0, starter 1, fuel trim 2,
// ignition switch 3. Reordering kChannels changes which channel each handler writes.
void CZN62Dlg::WriteThrottleChannel() { WriteChannel(m_dlg, kChannels[0]); }
void CZN62Dlg::WriteStarterChannel() { WriteChannel(m_dlg, kChannels[1]); }
void CZN62Dlg::WriteFuelTrimChannel() { WriteChannel(m_dlg, kChannels[2]); }
void CZN62Dlg::WriteIgnitionSwitchChannel() { WriteChannel(m_dlg, kChannels[3]); }
// The zn84:: qualifier reaches the free function. Without it, the name would find this member,
// which would then call itself without end.
void CZN62Dlg::WriteCommInterface() { zn84::WriteCommInterface(m_dlg); }

}  // namespace zn84
