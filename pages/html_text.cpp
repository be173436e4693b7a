/*
 * Makes text and numbers fit to go into a page. HtmlText walks the input once: it writes the five
 * markup characters as references, drops control bytes other than TAB, LF and CR, and copies each
 * UTF-8 sequence whole. NumberText writes fixed-point numbers for axes and tables.
 */
#include "pages/html_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "settings/plain_text.h"

namespace zn84::pages {

std::string HtmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        switch (c) {
            case '&':
                out += "&amp;";
                ++i;
                continue;
            case '<':
                out += "&lt;";
                ++i;
                continue;
            case '>':
                out += "&gt;";
                ++i;
                continue;
            case '"':
                out += "&quot;";
                ++i;
                continue;
            case '\'':
                out += "&#39;";
                ++i;
                continue;
            default:
                break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            if (c == '\t' || c == '\n' || c == '\r') out += c;
            ++i;
            continue;
        }
        // The result is used as the byte length of the sequence that starts at i. A result of 0
        // counts as no valid sequence, so that one byte becomes U+FFFD and the scan moves on by a
        // single byte.
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text, i, n);
        i += n;
    }
    return out;
}

std::string NumberText(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    char text[64];
    // Decimals are held to 0..9, and "%f" never uses an exponent.
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 9), value);
    std::string s = text;
    // For example -0.0001 with 2 decimals prints "-0.00". Only '-', '0' and '.' remain in it, so
    // the sign is dropped.
    if (s.starts_with("-") && s.find_first_not_of("-0.") == std::string::npos) {
        s.erase(0, 1);  // no "-0" on an axis
    }
    return s;
}

}  // namespace zn84::pages
