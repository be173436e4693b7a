#pragma once
// Which unit a READ talked to: the identification line the dialog shows,
// "model  firmware  serial" (two blanks apart), taken apart once for every
// front end.
#include <string>
#include <string_view>
#include <vector>

#include "settings/dialog_access.h"

namespace zn84 {

struct UnitIdentity {
    std::string line;                // the line as the unit gave it, trailing blanks cut
    std::vector<std::string> parts;  // its parts, each without blanks around it
    // The three parts by name; empty unless the line has exactly three.
    std::string model;
    std::string firmware;
    std::string serial;
};

UnitIdentity ParseIdentification(std::string_view line);
// The identification a READ put into the dialog.
UnitIdentity IdentityFromDialog(const DialogAccess& dlg);

}  // namespace zn84
