/*
 * Splits the dialog's identification line into parts separated by two or more blanks, and names
 * the parts model, firmware and serial only when there are exactly three.
 */
#include "settings/unit_identity.h"

#include "settings/catalogue.h"
#include "settings/plain_text.h"

namespace zn84 {

UnitIdentity ParseIdentification(std::string_view line) {
    UnitIdentity id;
    std::string_view rest = line;
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    id.line = std::string(rest);
    while (!rest.empty()) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (rest.empty()) break;
        // Only a run of two blanks ends a part, so "A B  C  D" gives the parts "A B", "C" and "D".
        const auto gap = rest.find("  ");
        const std::string_view part = Trim(rest.substr(0, gap));
        if (!part.empty()) id.parts.emplace_back(part);
        // rest keeps the gap itself, and the next pass strips its blanks.
        rest = gap == std::string_view::npos ? std::string_view{} : rest.substr(gap);
    }
    if (id.parts.size() == 3) {
        id.model = id.parts[0];
        id.firmware = id.parts[1];
        id.serial = id.parts[2];
    }
    return id;
}

UnitIdentity IdentityFromDialog(const DialogAccess& dlg) {
    return ParseIdentification(dlg.ControlBytes(kIdentificationId));
}

}  // namespace zn84
