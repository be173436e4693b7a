#pragma once
// The tool's one window on Windows: dialog template 102 built in memory and
// run modally, a view over the dialog layer (CZN62Dlg). It only moves things
// between Windows and the layer: commands by identifier, control texts,
// the monitor's timer ticks, message boxes, the port list, the wait cursor.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialog/czn62_dlg.h"
#include "dialog/dialog_host.h"
#include "monitor/monitor_poll.h"
#include "win32/win32_dialog_access.h"

namespace zn84::win32 {

class Win32DialogView final : public Win32DialogAccess, public MonitorTimer, public DialogHost {
  public:
    // `startPort`: the --port text, if one was given; `historyFolder`: where
    // READ and Save keep the unit's snapshots, empty for none.
    explicit Win32DialogView(std::optional<std::string> startPort = std::nullopt,
                             std::string historyFolder = {});
    ~Win32DialogView() override;
    Win32DialogView(const Win32DialogView&) = delete;
    Win32DialogView& operator=(const Win32DialogView&) = delete;

    // Runs the dialog until Exit. -1 when it could not be created.
    INT_PTR Run(HINSTANCE instance);

    // MonitorTimer
    std::uintptr_t SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(std::uintptr_t timer) override;

    // DialogHost
    void ShowMessage(std::string_view text) override;
    bool AskOkCancel(std::string_view text) override;
    void EndDialog() override;
    void SetWaitCursor(bool on) override;
    void SetPortItems(const std::vector<std::string>& items) override;
    // The COM ports SetupAPI knows now, as "COM4(USB Serial Port, FTDI, ...)".
    std::string LoadRememberedPort() override;
    void SaveRememberedPort(const std::string& boxText) override;
    std::string LoadRememberedAdapter() override;
    void SaveRememberedAdapter(const std::string& adapter) override;
    // A GUI program's standard error goes nowhere: the line goes to a
    // debugger (OutputDebugString), if one listens.
    void NoteQuietly(std::string_view line) override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK EnterFilter(int code, WPARAM wparam, LPARAM lparam);

    void OnInitDialog();
    void AddMonitorTip();

    std::optional<std::string> start_port_;
    CZN62Dlg layer_;
    HICON icon_big_ = nullptr;
    HICON icon_small_ = nullptr;
    HHOOK enter_filter_ = nullptr;
    HCURSOR cursor_before_wait_ = nullptr;
    bool waiting_ = false;  // a busy command runs: the wait cursor over the dialog
};

}  // namespace zn84::win32
