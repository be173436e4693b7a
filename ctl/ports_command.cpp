// The serial ports present, from the kernel's view in /sys: what Qt's port
// list shows in the dialog, without Qt.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/session.h"

namespace zn84::ctl {
namespace {

std::vector<std::string> List(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// The USB device above a tty holds the product, maker and serial number.
std::string UsbDescription(const std::string& ttyDevice) {
    std::string dir = RealPath(ttyDevice);
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
        struct stat st {};
        if (::stat((dir + "/idVendor").c_str(), &st) == 0) {
            std::string text;
            for (const char* f : {"product", "manufacturer", "serial"}) {
                const std::string part = FirstLine(dir + "/" + f);
                if (part.empty()) continue;
                if (!text.empty()) text += ", ";
                text += part;
            }
            return text;
        }
        dir = dir.substr(0, dir.rfind('/'));
    }
    return {};
}

// An on-board port the kernel lists but that has no UART behind it reports
// type 0 (PORT_UNKNOWN); opening it fails, so it is not offered.
bool IsPresent(const std::string& name, const std::string& sysDir) {
    if (name.rfind("ttyS", 0) != 0) return true;
    const std::string type = FirstLine(sysDir + "/type");
    return !type.empty() && type != "0";
}

bool NumberedBefore(const std::string& a, const std::string& b) {
    const auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
        return std::pair(s.substr(0, i), i < s.size() ? std::stoull(s.substr(i)) : 0ULL);
    };
    return split(a) < split(b);
}

}  // namespace

int PortsCommand() {
    std::vector<std::string> names;
    for (const std::string& name : List("/sys/class/tty")) {
        const std::string sysDir = "/sys/class/tty/" + name;
        struct stat st {};
        if (::stat((sysDir + "/device").c_str(), &st) != 0) continue;  // virtual terminals, ptys
        if (IsPresent(name, sysDir)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NumberedBefore);

    const std::string byId = "/dev/serial/by-id";
    for (const std::string& name : names) {
        const std::string path = "/dev/" + name;
        std::string stable;
        for (const std::string& link : List(byId)) {
            if (RealPath(byId + "/" + link) == path) stable = byId + "/" + link;
        }
        std::string description = UsbDescription("/sys/class/tty/" + name + "/device");
        if (description.empty()) {
            // No USB descriptors: the driver's name at least tells the kind.
            const std::string driver = RealPath("/sys/class/tty/" + name + "/device/driver");
            if (!driver.empty()) description = "driver " + driver.substr(driver.rfind('/') + 1);
        }
        std::printf("%s\t%s\t%s\n", path.c_str(), description.c_str(), stable.c_str());
    }
    return kOk;
}

}  // namespace zn84::ctl
