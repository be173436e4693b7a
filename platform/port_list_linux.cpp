// The kernel's own view in /sys: the same attributes udev reads (product,
// manufacturer, serial of the USB device above the tty), without adding
// libudev for them.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/port_list.h"
#include "platform/serial_port.h"

namespace platform {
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

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The USB device above a tty holds the product, maker and serial number.
void AddUsbFacts(const std::string& ttyDevice, PresentPort& port) {
    std::string dir = RealPath(ttyDevice);
    for (int up = 0; up < 4 && !dir.empty(); ++up) {
        if (Exists(dir + "/idVendor")) {
            port.description = FirstLine(dir + "/product");
            port.maker = FirstLine(dir + "/manufacturer");
            port.serialNumber = FirstLine(dir + "/serial");
            const std::string vid = FirstLine(dir + "/idVendor");
            const std::string pid = FirstLine(dir + "/idProduct");
            if (!vid.empty()) port.hardwareId = "VID " + vid + " PID " + pid;
            return;
        }
        dir = dir.substr(0, dir.rfind('/'));
    }
}

// An on-board port the kernel lists but that has no UART behind it reports
// type 0 (PORT_UNKNOWN); opening it fails, so it is not offered.
bool IsPresent(const std::string& name, const std::string& sysDir) {
    if (name.rfind("ttyS", 0) != 0) return true;
    const std::string type = FirstLine(sysDir + "/type");
    return !type.empty() && type != "0";
}

}  // namespace

std::vector<PresentPort> PresentSerialPorts() {
    const std::string byId = "/dev/serial/by-id";
    std::vector<std::pair<std::string, std::string>> stable;  // target, link
    for (const std::string& link : List(byId))
        stable.emplace_back(RealPath(byId + "/" + link), byId + "/" + link);

    std::vector<PresentPort> ports;
    for (const std::string& name : List("/sys/class/tty")) {
        const std::string sysDir = "/sys/class/tty/" + name;
        if (!Exists(sysDir + "/device")) continue;  // virtual terminals, ptys
        if (!IsPresent(name, sysDir)) continue;
        PresentPort port;
        port.device = "/dev/" + name;
        AddUsbFacts(sysDir + "/device", port);
        for (const auto& [target, link] : stable) {
            if (target == port.device) port.stableName = link;
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

bool PortNameExists(const std::string& name) {
    const std::string device = DeviceNameForPort(name);
    if (device.empty()) return false;
    struct stat st {};
    return ::stat(device.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace platform
