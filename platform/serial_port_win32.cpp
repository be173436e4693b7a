#include <map>
#include <string>

#include "platform/serial_port.h"
#include "platform/system_error_win32.h"
#include "platform/widen_win32.h"

#include <mmsystem.h>

namespace platform {
namespace {

thread_local int t_lastError = 0;

// What each open port had before we changed it, put back at close.
struct SavedLine {
    DCB state;
    COMMTIMEOUTS timeouts;
};
std::map<HANDLE, SavedLine>& SavedLines() {
    static std::map<HANDLE, SavedLine> saved;
    return saved;
}

// ReadFile failures that mean the device itself has gone (USB adapter
// unplugged), not a passing line error.
bool MeansDeviceGone(DWORD error) {
    switch (error) {
        case ERROR_BAD_COMMAND:
        case ERROR_ACCESS_DENIED:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_GEN_FAILURE:
        case ERROR_INVALID_HANDLE:
        case ERROR_FILE_NOT_FOUND:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string DeviceNameForPort(const std::string& portName) { return "\\\\.\\" + portName; }

PortHandle OpenDevice(const std::string& deviceName) {
    const std::wstring wide = Widen(deviceName);
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        t_lastError = static_cast<int>(GetLastError());
        return h;
    }
    SavedLine before{};
    before.state.DCBlength = sizeof(DCB);
    if (GetCommState(h, &before.state) && GetCommTimeouts(h, &before.timeouts)) {
        SavedLines()[h] = before;
    }
    return h;
}

bool GetLineSettings(PortHandle port, LineSettings& settings) {
    settings = DCB{};
    settings.DCBlength = sizeof(DCB);
    if (!GetCommState(port, &settings)) {
        t_lastError = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

void SetControllerLine(LineSettings& settings) {
    settings.BaudRate = CBR_38400;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    // Whatever another program left on the port must not touch the bytes:
    // 0x11 and 0x13 are ordinary check bytes here (no XON/XOFF), NUL is data,
    // and a line error must not stop every later read until ClearCommError.
    // As in the termios branch, no CTS/DSR handshake either: the controller's
    // adapter wires no such lines. The DTR/RTS modes stay as the driver
    // reported them; Open raises both.
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fNull = FALSE;
    settings.fErrorChar = FALSE;
    settings.fAbortOnError = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDsrSensitivity = FALSE;
}

bool SetLineSettings(PortHandle port, const LineSettings& settings) {
    DCB copy = settings;
    if (!SetCommState(port, &copy)) {
        t_lastError = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

void SetPollingTimeouts(PortHandle port) {
    COMMTIMEOUTS timeouts{};
    GetCommTimeouts(port, &timeouts);
    timeouts.ReadIntervalTimeout = 1;
    timeouts.ReadTotalTimeoutMultiplier = 1;
    timeouts.ReadTotalTimeoutConstant = 1;
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 1;
    SetCommTimeouts(port, &timeouts);
}

void RaiseDtr(PortHandle port) { EscapeCommFunction(port, SETDTR); }

void RaiseRts(PortHandle port) { EscapeCommFunction(port, SETRTS); }

void PurgePort(PortHandle port) { PurgeComm(port, PURGE_TXCLEAR | PURGE_RXCLEAR); }

long WritePort(PortHandle port, const std::uint8_t* bytes, std::size_t count) {
    DWORD written = 0;
    if (!WriteFile(port, bytes, static_cast<DWORD>(count), &written, nullptr)) {
        t_lastError = static_cast<int>(GetLastError());
        return -1;
    }
    return static_cast<long>(written);
}

int ReadPortByte(PortHandle port, std::uint8_t& out, std::uint32_t waitMs) {
    // With the 1 ms time-outs each ReadFile returns within about 2 ms, so
    // waiting is a loop of short reads until the byte or the deadline comes.
    const DWORD start = timeGetTime();
    for (;;) {
        DWORD got = 0;
        if (ReadFile(port, &out, 1, &got, nullptr)) {
            if (got == 1) return 1;
        } else {
            const DWORD error = GetLastError();
            if (MeansDeviceGone(error)) {
                t_lastError = static_cast<int>(error);
                return kPortGone;
            }
        }
        if (timeGetTime() - start >= waitMs) return 0;
    }
}

void ClosePort(PortHandle port) {
    if (port == INVALID_HANDLE_VALUE) return;
    if (const auto saved = SavedLines().find(port); saved != SavedLines().end()) {
        SetCommState(port, &saved->second.state);
        SetCommTimeouts(port, &saved->second.timeouts);
        SavedLines().erase(saved);
    }
    CloseHandle(port);
}

int LastPortError() { return t_lastError; }

std::string PortErrorText(int error) { return SystemErrorText(static_cast<DWORD>(error)); }

PortFault ClassifyPortError(int error) {
    switch (static_cast<DWORD>(error)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_GEN_FAILURE:
            return PortFault::kNoDevice;
        case ERROR_ACCESS_DENIED:  // Windows' answer when another program has the port
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            return PortFault::kInUse;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
            return PortFault::kNotSerial;
        default:
            return PortFault::kOther;
    }
}

}  // namespace platform
