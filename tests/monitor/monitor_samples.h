#pragma once
// The worked monitor sample: a reply, and what it must put in the monitor
// box and in a log row with Current1 and Current2 selected.
#include <string>
#include <string_view>

namespace zn84::test {

// One blank before each field, as some controllers send it.
inline constexpr std::string_view kWorkedReply =
    "M 03F5 00FA 007B 0CE4 1392 2F12 0055 002D 002F 05F0 1964 000004D2 00000E8D 0034 0069 "
    "0000 0000 0082 007D 0050 004B 015E 0078 00061A80 000F1206";

inline constexpr std::string_view kWorkedText =
    "Atmospheric pressure\t  1013 hPa\r\n"
    "Fuel pressure\t   250 kPa\r\n"
    "Power supply voltage\t   12.3 V\r\n"
    "3.3V voltage\t  3300 mV\r\n"
    "5V voltage\t  5010 mV\r\n"
    "12V voltage\t 12050 mV\r\n"
    "Head temperature\t    85 \xB0"
    "C\r\n"
    "Throttle signal input\t    45 %\r\n"
    "Throttle signal output\t    47 %\r\n"
    "Trim signal Width\t  1520 us\r\n"
    "Rotation speed\t  6500 rpm\r\n"
    "Fuel consumption\t       1234 ml\r\n"
    "Operating time\t01 : 02 : 05\r\n"
    "\r\n"
    "Current1 ( Battery charging )\t   5.2 A\r\n"
    "Current2 ( Power generation )\t   10.5 A\r\n"
    "*\r\n";

inline constexpr std::string_view kWorkedValues =
    "  1013,   250,   12.3,  3300,  5010, 12050,    85,    45,    47,  1520,  6500,       1234,"
    "01 : 02 : 05,   5.2,   10.5,   350,   120,111 : 06 : 40,     987654,";

inline std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out.push_back(c);
    }
    return out;
}

}  // namespace zn84::test
