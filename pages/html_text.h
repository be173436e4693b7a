#pragma once
// Text that goes into a page. Anything a file or a unit gave (a column's
// name, a file name, a setting's value) passes through HtmlText, so a
// name with "<" or "&" in it stays text and never becomes markup.
#include <string>
#include <string_view>

namespace zn84::pages {

// `text` with & < > " ' written as character references; bytes that are
// not UTF-8 become U+FFFD, and control characters other than TAB, LF and
// CR are left out, so the page stays well-formed whatever a file held.
std::string HtmlText(std::string_view text);

// A number as a page writes it: at most `decimals` places, no exponent,
// "." as the decimal point whatever the locale.
std::string NumberText(double value, int decimals);

}  // namespace zn84::pages
