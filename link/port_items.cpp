/*
 * Turns the platform's list of present ports into the port box's items. PortsInOrder drops ports
 * the box could not name and sorts the rest with DeviceBefore. PortNote joins the cleaned
 * descriptor fields that differ when case is ignored, and PortItemText appends that note in
 * parentheses to the device. PortItems runs these in that order, and nothing is kept between
 * calls.
 */
#include "link/port_items.h"

#include <algorithm>
#include <cctype>

namespace zn84 {
namespace {

// Descriptors are free text: a control character in one would break the
// list's one-line items.
std::string CleanNote(const std::string& text) {
    std::string out;
    bool blank = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == ' ') {
            // A run of control characters, DEL and blanks becomes one blank, written only before
            // the next visible character. While nothing is kept yet, blank stays false, so a
            // leading run adds nothing, and a trailing run sets it with nothing after it to emit
            // it. "\tFT232R\r\n  UART\n" gives "FT232R UART".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += ch;
    }
    return out;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // The lengths are compared first, so std::equal never reads past b. tolower is given unsigned
    // char values, which keeps bytes above 0x7F defined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Device names differ in their trailing numbers; compared as numbers they
// sort the way people count.
bool DeviceBefore(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // Both names are walked together. Where both are at a digit, each digit run, with its leading
    // zeros skipped, counts as one number.
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t ie = i;
            std::size_t je = j;
            while (ie < a.size() && a[ie] == '0') ++ie;  // leading zeros do not count
            while (je < b.size() && b[je] == '0') ++je;
            std::size_t ie2 = ie;
            std::size_t je2 = je;
            while (ie2 < a.size() && IsDigit(a[ie2])) ++ie2;
            while (je2 < b.size() && IsDigit(b[je2])) ++je2;
            const std::string_view na(a.data() + ie, ie2 - ie);
            const std::string_view nb(b.data() + je, je2 - je);
            // A shorter run of digits is the smaller number. "ttyUSB2" against "ttyUSB10" compares
            // "2" with "10": length 1 is less than 2, so ttyUSB2 comes first.
            if (na.size() != nb.size()) return na.size() < nb.size();
            // At equal lengths, comparing the digits as text gives numeric order.
            if (na != nb) return na < nb;
            i = ie2;
            j = je2;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name is the other's prefix, the one with fewer characters left sorts first. Equal
    // remainders give false both ways, so "COM007" and "COM7" count as equal.
    return a.size() - i < b.size() - j;
}

}  // namespace

std::string PortNote(const platform::PresentPort& port) {
    std::vector<std::string> notes;
    // Each field is cleaned before the duplicate test, so cleaned texts are compared. The first of
    // two equal notes is kept: description "FTDI" and maker "ftdi" give "FTDI".
    for (const std::string* part : {&port.description, &port.maker, &port.serialNumber}) {
        const std::string note = CleanNote(*part);
        if (note.empty()) continue;
        if (std::any_of(notes.begin(), notes.end(),
                        [&](const std::string& n) { return SameIgnoringCase(n, note); })) {
            continue;
        }
        notes.push_back(note);
    }
    std::string text;
    // Joined with ", ", with nothing before the first.
    for (const std::string& n : notes) text += (text.empty() ? "" : ", ") + n;
    return text;
}

std::string PortItemText(const platform::PresentPort& port) {
    const std::string note = PortNote(port);
    if (note.empty()) return port.device;
    std::string item = port.device;
    item.append(1, '(').append(note).append(1, ')');
    return item;
}

std::vector<platform::PresentPort> PortsInOrder(std::vector<platform::PresentPort> ports) {
    // A device holding "(" would be cut there by the box's "(" rule, and an empty device has
    // nothing to show.
    std::erase_if(ports, [](const platform::PresentPort& p) {
        return p.device.empty() || p.device.find('(') != std::string::npos;
    });
    // stable_sort keeps the input order among names DeviceBefore finds equal, such as COM7 and
    // COM007.
    std::stable_sort(ports.begin(), ports.end(),
                     [](const platform::PresentPort& a, const platform::PresentPort& b) {
                         return DeviceBefore(a.device, b.device);
                     });
    return ports;
}

std::vector<std::string> PortItems(const std::vector<platform::PresentPort>& ports) {
    std::vector<std::string> items;
    for (const platform::PresentPort& port : PortsInOrder(ports))
        items.push_back(PortItemText(port));
    return items;
}

}  // namespace zn84
