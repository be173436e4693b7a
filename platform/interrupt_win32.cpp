#include <windows.h>

#include "platform/interrupt.h"

namespace platform {
namespace {

std::atomic<bool>* g_stop = nullptr;

// Longer than one monitor step (an exchange's reply window and a row).
constexpr DWORD kCloseGraceMs = 3000;

// Windows calls this on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            g_stop->store(true);
            return TRUE;  // handled: the process goes on to end by itself
        case CTRL_CLOSE_EVENT:
            // The process ends as soon as this returns, whatever it returns.
            // Waiting here lets the main thread finish its step and return
            // from main, which ends the process with its files whole.
            g_stop->store(true);
            Sleep(kCloseGraceMs);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void StopOnInterrupt(std::atomic<bool>& stop) {
    g_stop = &stop;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace platform
