#pragma once
// The one-shot commands: Save Settings, Initialize Settings, BUZZ OFF, and
// the numbered-value read and write.
#include "settings/dialog_access.h"
#include "settings/read_settings.h"
#include "settings/setting_writes.h"

namespace zn84 {

// After an OK to "Save settings ?": the sixteen setting writes in their
// fixed order, the store command, then READ. Settings that may not be sent
// are left out and named together in one message at the end. Returns how
// the read-back ended (nothing read when the user cancelled or the store
// command could not be sent).
ReadOutcome SaveSettings(DialogAccess& dlg);

// Save Settings for a front end that asked its own question and must not
// act on a damaged reply: the same writes and store command, then
// ReadSettingsChecked. Settings that may not be sent go to `refusals`.
ReadOutcome SaveSettingsChecked(DialogAccess& dlg, Refusals& refusals);

// The store command alone: the controller keeps what it was sent so far.
// False when it could not be sent (no port open).
bool StoreSettings();

// After an OK to "Initialize settings ?": the initialise command, then READ.
void InitializeSettings(DialogAccess& dlg);

void BuzzOff();

// The numbered 16-bit values, through the number and value edits when the
// dialog has them; without them these do nothing.
void ReadNumberedValue(DialogAccess& dlg);
void WriteNumberedValue(DialogAccess& dlg);

// The sixteen setting writes alone, in Save Settings' order. Refusals go to
// `refusals`, or are shown one by one without it.
void WriteAllSettings(DialogAccess& dlg, Refusals* refusals = nullptr);

}  // namespace zn84
