#include <algorithm>
#include <bit>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/system_error_win32.h"
#include "platform/widen_win32.h"

// mmsystem.h needs the types windows.h declares, so the order is fixed.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

namespace platform {
namespace {

thread_local int t_lastError = 0;

// What each open port had before we changed it, put back at close.
struct SavedLine {
    DCB state;
    COMMTIMEOUTS timeouts;
};

// What is known of each open port, by handle. Ports are opened and closed
// from several threads at once (zn84ctl asks every port in parallel), so
// the tables are only touched under their lock; the system calls on a
// handle need none, as one thread owns each handle.
struct PortTables {
    std::mutex lock;
    std::map<HANDLE, SavedLine> saved;
    // The read time-out each port has now, so that a read with the same
    // wait as the one before it costs no SetCommTimeouts.
    std::map<HANDLE, DWORD> readWaits;
    // Ports that asked for the 1 ms system timer. Windows otherwise times
    // Sleep and the driver's read time-outs in steps of its default timer,
    // 15.6 ms: each of the three 10 ms pacing sleeps of a command would take
    // about 16 ms, and a reply window would end up to a step late. Asked
    // for only while a port is open, as the documentation advises.
    std::set<HANDLE> fineTimers;
};

PortTables& Tables() {
    static PortTables tables;
    return tables;
}

// Notes the read wait `port` has now, or, given none, that it is not known.
void RememberReadWait(HANDLE port, std::optional<DWORD> wait) {
    PortTables& t = Tables();
    const std::lock_guard<std::mutex> hold(t.lock);
    if (wait) {
        t.readWaits[port] = *wait;
    } else {
        t.readWaits.erase(port);
    }
}

bool HasReadWait(HANDLE port, DWORD wait) {
    PortTables& t = Tables();
    const std::lock_guard<std::mutex> hold(t.lock);
    const auto known = t.readWaits.find(port);
    return known != t.readWaits.end() && known->second == wait;
}

// Read time-outs for one ReadFile of one byte:
// - waitMs > 0: ReadIntervalTimeout = ReadTotalTimeoutMultiplier = MAXDWORD
//   with the wait as ReadTotalTimeoutConstant. A byte already received
//   comes back at once, otherwise the call blocks until one arrives (and
//   returns with it at once) or the constant has passed. The thread sleeps
//   in the driver meanwhile: waiting costs no CPU.
// - waitMs == 0: ReadIntervalTimeout = MAXDWORD with both totals zero, the
//   documented "return at once with what has been received".
// The constant must stay below MAXDWORD for the first form.
bool SetReadWait(HANDLE port, std::uint32_t waitMs) {
    const DWORD wait = std::min<DWORD>(waitMs, MAXDWORD - 1);
    if (HasReadWait(port, wait)) return true;
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(port, &timeouts)) return false;
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = wait > 0 ? MAXDWORD : 0;
    timeouts.ReadTotalTimeoutConstant = wait;
    const bool set = SetCommTimeouts(port, &timeouts);
    RememberReadWait(port, set ? std::optional<DWORD>(wait) : std::nullopt);
    return set;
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
std::string ShownPortName(const std::string& portName) { return portName; }

PortHandle OpenDevice(const std::string& deviceName) {
    const std::wstring wide = Widen(deviceName);
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        t_lastError = static_cast<int>(GetLastError());
        return h;
    }
    // A handle value closed elsewhere may come back: its time-outs are not
    // the ones remembered for the old one.
    RememberReadWait(h, std::nullopt);
    const bool fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
    SavedLine before{};
    before.state.DCBlength = sizeof(DCB);
    const bool saved = GetCommState(h, &before.state) && GetCommTimeouts(h, &before.timeouts);
    PortTables& t = Tables();
    const std::lock_guard<std::mutex> hold(t.lock);
    // A handle still listed was closed without ClosePort: its timer request
    // stands, so this one is given back.
    if (fineTimer && !t.fineTimers.insert(h).second) timeEndPeriod(1);
    if (saved) t.saved[h] = before;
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
    // Reads return at once with what has arrived until ReadPortByte sets the
    // wait it needs; a write gives up after 1 ms per byte plus 1 ms.
    COMMTIMEOUTS timeouts{};
    GetCommTimeouts(port, &timeouts);
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = 1;
    const bool set = SetCommTimeouts(port, &timeouts);
    RememberReadWait(port, set ? std::optional<DWORD>(0) : std::nullopt);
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
    // Each ReadFile blocks in the driver until a byte comes or its time-out
    // passes, and a read that comes back empty is tried again with what is
    // left of the wait, so the window stays waitMs whatever the driver does.
    // The time-out is what is left rounded down to a power of two: the bytes
    // of one reply, read one by one, then share one setting instead of each
    // costing a SetCommTimeouts, and a silent wait of a second is a dozen
    // reads.
    const std::uint32_t start = MilliClock();
    for (;;) {
        const std::uint32_t elapsed = MilliClock() - start;
        const std::uint32_t left = elapsed >= waitMs ? 0 : waitMs - elapsed;
        const bool blocking = SetReadWait(port, std::bit_floor(left));
        DWORD got = 0;
        const bool read = ReadFile(port, &out, 1, &got, nullptr);
        if (read && got == 1) return 1;
        if (!read) {
            const DWORD error = GetLastError();
            if (MeansDeviceGone(error)) {
                t_lastError = static_cast<int>(error);
                return kPortGone;
            }
        }
        if (left == 0) return 0;
        // A read that failed, or ran without the blocking time-out, came back
        // at once: pace the retries instead of spinning.
        if (!read || !blocking) Sleep(1);
    }
}

void ClosePort(PortHandle port) {
    if (port == INVALID_HANDLE_VALUE) return;
    // Everything known of the handle is forgotten before it is closed: its
    // value may come back at once for a port another thread opens.
    std::optional<SavedLine> saved;
    bool fineTimer = false;
    {
        PortTables& t = Tables();
        const std::lock_guard<std::mutex> hold(t.lock);
        if (const auto it = t.saved.find(port); it != t.saved.end()) {
            saved = it->second;
            t.saved.erase(it);
        }
        t.readWaits.erase(port);
        fineTimer = t.fineTimers.erase(port) != 0;
    }
    if (saved) {
        SetCommState(port, &saved->state);
        SetCommTimeouts(port, &saved->timeouts);
    }
    if (fineTimer) timeEndPeriod(1);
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
