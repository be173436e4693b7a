#pragma once
// READ: every setting, the identification line and the totals from the
// controller into the dialog, in one fixed sequence of exchanges that ends
// at the first one that fails.
#include "settings/dialog_access.h"

namespace zn84 {

void ReadSettings(DialogAccess& dlg);

}  // namespace zn84
