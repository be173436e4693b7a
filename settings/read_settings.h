#pragma once
// READ: every setting, the identification line and the totals from the
// controller into the dialog, in one fixed sequence of exchanges that ends
// at the first one that fails.
#include <string>

#include "settings/dialog_access.h"

namespace zn84 {

void ReadSettings(DialogAccess& dlg);

// How a READ ended, for a front end that must say which exchange failed.
struct ReadOutcome {
    bool complete = false;
    std::string failedCommand;  // the command READ stopped at
    bool badCheck = false;      // it stopped at a reply that failed its check byte twice
};

// READ for a front end that writes back what it read: a reply that fails its
// check byte is asked for once more and, failing again, ends READ there
// without a message. The dialog's ReadSettings takes such a reply as it is.
ReadOutcome ReadSettingsChecked(DialogAccess& dlg);

}  // namespace zn84
