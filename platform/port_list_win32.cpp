// The Ports device class from SetupAPI: each present port's COM name (its
// "PortName" value), the friendly name Device Manager shows ("USB Serial
// Port (COM4)"), the maker, the VID and PID from the hardware id and the
// serial number from the USB instance id. Then the classic list every
// serial driver fills, HKLM\HARDWARE\DEVICEMAP\SERIALCOMM (a value per port,
// its data the COM name), for the ports SetupAPI does not know.
// initguid.h before devguid.h, so that the Ports class GUID is defined here
// rather than looked for in a library.
// clang-format off
#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <string>
#include <vector>

#include "platform/port_list.h"
#include "platform/serial_port.h"
#include "platform/widen_win32.h"

namespace platform {
namespace {

std::wstring RegistryProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t buffer[1024] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                           reinterpret_cast<BYTE*>(buffer),
                                           sizeof buffer - sizeof(wchar_t), nullptr)) {
        return {};
    }
    return buffer;  // a REG_MULTI_SZ gives its first string
}

std::wstring PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
    const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return {};
    wchar_t name[256] = {};
    DWORD size = sizeof name - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::wstring(name) : std::wstring();
}

// "USB\VID_0403&PID_6001\A50285BI": four hex digits after each tag.
std::string HexAfter(const std::string& id, const std::string& tag) {
    const auto at = id.find(tag);
    return at == std::string::npos ? std::string() : id.substr(at + tag.size(), 4);
}

// The COM names under HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: "\Device\Serial4"
// = "COM5". The key is missing while no serial driver has started.
std::vector<std::string> SerialCommNames() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS) {
        return names;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[256] = {};
        DWORD valueNameSize = 255;
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, i, valueName, &valueNameSize, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue;  // too long, or not a name
        names.push_back(Narrow(data));
    }
    RegCloseKey(key);
    return names;
}

// The Ports class from SetupAPI.
std::vector<PresentPort> SetupApiPorts() {
    std::vector<PresentPort> ports;
    const HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return ports;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        PresentPort port;
        port.device = Narrow(PortName(set, device));
        // Printer ports (LPTn) share the class; only COM ports are serial.
        if (port.device.rfind("COM", 0) != 0) continue;
        port.description = Narrow(RegistryProperty(set, device, SPDRP_FRIENDLYNAME));
        if (port.description.empty())
            port.description = Narrow(RegistryProperty(set, device, SPDRP_DEVICEDESC));
        port.maker = Narrow(RegistryProperty(set, device, SPDRP_MFG));
        const std::string hardwareId = Narrow(RegistryProperty(set, device, SPDRP_HARDWAREID));
        if (const std::string vid = HexAfter(hardwareId, "VID_"); !vid.empty()) {
            port.hardwareId = "VID " + vid + " PID " + HexAfter(hardwareId, "PID_");
        }
        wchar_t instance[512] = {};
        if (SetupDiGetDeviceInstanceIdW(set, &device, instance, 511, nullptr)) {
            port.stableName = Narrow(instance);
            // A USB device with a serial number of its own has it as the
            // instance id's last part; Windows makes up one with "&" in it
            // when the device has none.
            const auto slash = port.stableName.rfind('\\');
            const std::string last =
                slash == std::string::npos ? std::string() : port.stableName.substr(slash + 1);
            if (port.stableName.rfind("USB\\", 0) == 0 && !last.empty() &&
                last.find('&') == std::string::npos) {
                port.serialNumber = last;
            }
        }
        ports.push_back(std::move(port));
    }
    SetupDiDestroyDeviceInfoList(set);
    return ports;
}

}  // namespace

std::vector<PresentPort> PresentSerialPorts() {
    return WithPortNames(SetupApiPorts(), SerialCommNames());
}

bool PortNameExists(const std::string& name) {
    if (name.empty()) return false;
    // Every port a driver made has a DOS device name, listed or not.
    wchar_t target[1024];
    if (QueryDosDeviceW(Widen(name).c_str(), target, 1024) != 0) return true;
    // Wine gives none for a port linked in after it started. Asking for the
    // device's attributes tells there without opening the port (an open
    // raises DTR, which resets some units): only "not found" means there
    // is no such device (Wine says ERROR_BAD_DEV_TYPE for a COM name with
    // no link, ERROR_INVALID_PARAMETER for one it has).
    const std::wstring device = Widen(DeviceNameForPort(name));
    if (GetFileAttributesW(device.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_DEV_TYPE:
            return false;
        default:
            return true;
    }
}

}  // namespace platform
