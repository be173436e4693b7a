#pragma once
// The tool's one window on Windows: dialog template 102 built in memory and
// run modally. It only moves things between Windows and the core: commands
// by identifier to their handlers, control texts as bytes, the monitor's
// timer, message boxes.
#include <windows.h>

#include <cstdint>

#include "monitor/monitor_poll.h"
#include "win32/win32_dialog_access.h"

namespace zn84::win32 {

class MainDialog final : public Win32DialogAccess, public MonitorTimer {
  public:
    MainDialog();
    ~MainDialog() override;
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // Runs the dialog until Exit. -1 when it could not be created.
    INT_PTR Run(HINSTANCE instance);

    std::uintptr_t SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(std::uintptr_t timer) override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK EnterFilter(int code, WPARAM wparam, LPARAM lparam);

    bool OnInitDialog();
    void OnCommand(int id);
    void OnOpen();
    void OnClose();
    void OnExit();
    void ShowPortClosed();
    void SetTabStops();

    HICON icon_big_ = nullptr;
    HICON icon_small_ = nullptr;
    HHOOK enter_filter_ = nullptr;
};

}  // namespace zn84::win32
