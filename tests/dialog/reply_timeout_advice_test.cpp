// What the dialog says when the controller does not answer: "RES TO" as
// the first line, as the link shows it, then the port as the user knows it
// and what to check, in the words of each system.
#include "dialog/reply_timeout_advice.h"

#include <gtest/gtest.h>

#include <string>

namespace zn84 {
namespace {

bool Has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(ReplyTimeoutAdvice, NamesThePortAndWhatToCheckInEachSystemsWords) {
    struct Case {
        const char* name;
        const char* device;
        PortSystem system;
        const char* port;      // the port as the text names it
        const char* notThere;  // what this system's user must not read
        const char* where;     // where this system's user finds the port
    };
    const Case cases[] = {
        {"COM6", "\\\\.\\COM6", PortSystem::kWindows, "on COM6 ", "/dev/", "Device Manager"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", PortSystem::kUnix, "on /dev/ttyUSB0 ", "Device Manager",
         "/dev/ttyUSB"},
        // The default COM3 opens an on-board port on Linux: both names.
        {"COM3", "/dev/ttyS2", PortSystem::kUnix, "on COM3 (/dev/ttyS2) ", "Device Manager",
         "/dev/ttyUSB"},
        // A port opened outside the dialog has only its device.
        {"", "/dev/pts/4", PortSystem::kUnix, "on /dev/pts/4 ", "COM", "/dev/ttyACM"},
    };
    for (const Case& c : cases) {
        const std::string text = ReplyTimeoutText(c.name, c.device, c.system);
        EXPECT_EQ(text.rfind("RES TO\n", 0), 0u) << text;
        EXPECT_TRUE(Has(text, c.port)) << text;
        EXPECT_FALSE(Has(text, c.notThere)) << text;
        EXPECT_TRUE(Has(text, c.where)) << text;
        for (const char* check : {"powered", "cable", "adapter", "press Close"}) {
            EXPECT_TRUE(Has(text, check)) << check << " in " << text;
        }
    }
}

}  // namespace
}  // namespace zn84
