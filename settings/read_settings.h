#pragma once
// READ: every setting, the identification line and the totals from the
// controller into the dialog, in one fixed sequence of exchanges that ends
// at the first one that fails.
#include <string>

#include "settings/dialog_access.h"

namespace zn84 {

// How a READ ended, for a front end that must say which exchange failed.
struct ReadOutcome {
    bool complete = false;
    // Every setting and the identification line arrived, even if a total
    // after them did not: the dialog then shows the unit's whole settings.
    bool settingsRead = false;
    std::string failedCommand;  // the command READ stopped at
    bool badCheck = false;      // it stopped at a reply that failed its check byte twice
};

// READ for a front end that writes back what it read: a reply that fails its
// check byte is asked for once more and, failing again, ends READ there
// without a message. The dialog's ReadSettings takes such a reply as it is.
ReadOutcome ReadSettingsChecked(DialogAccess& dlg);

// The dialog's READ: replies that fail their check byte are taken as they are.
ReadOutcome ReadSettings(DialogAccess& dlg);

}  // namespace zn84
