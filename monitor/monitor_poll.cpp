#include "monitor/monitor_poll.h"

#include <array>
#include <cstring>

#include "link/comm_port.h"
#include "link/exchange.h"
#include "monitor/data_log.h"
#include "res/dialog_template.h"

namespace zn84 {

bool g_bMonitoring = false;
bool g_bReplyPending = false;
bool g_bTimerBusy = false;
std::uintptr_t g_nTimerId = 0;
int g_nHeartbeat = 0;

namespace {

// The buttons that would start another exchange: the link belongs to the
// monitor while it runs.
constexpr int kExchangeButtons[] = {
    ctl::kClose,   ctl::kRead,     ctl::kThClose,      ctl::kThOpen,
    ctl::kThIdle,  ctl::kThReturn, ctl::kSaveSettings, ctl::kInitializeSettings,
    ctl::kBuzzOff,
};

constexpr int kSensorBoxes[kSensorCount] = {
    ctl::kCurrent1, ctl::kCurrent2, ctl::kCurrent3,   ctl::kCurrent4,
    ctl::kVoltage1, ctl::kVoltage2, ctl::kFuelLevel1, ctl::kFuelLevel2,
};

}  // namespace

void StartMonitor(DialogAccess& dlg, MonitorTimer& timer) {
    g_bTimerBusy = false;
    g_bMonitoring = true;
    g_bReplyPending = false;
    g_nTimerId = timer.SetTimer(kMonitorTimerId, g_nSamplePeriod / 2);
    dlg.SetControlBytes(ctl::kMonitor, "Mon Stop");
    dlg.EnableControl(ctl::kOpen, false);
    for (int id : kExchangeButtons) dlg.EnableControl(id, false);
    g_nSampleCount = 0;
    CreateDataLog();
}

void StopMonitor(DialogAccess& dlg, MonitorTimer& timer) {
    timer.KillTimer(g_nTimerId);
    g_bMonitoring = false;
    dlg.SetControlBytes(ctl::kMonitor, "Mon Start");
    // The port is still open, unless its device went away and the link
    // closed it: then the dialog already shows the closed state.
    if (!CommPortHasGone()) {
        dlg.EnableControl(ctl::kOpen, false);
        for (int id : kExchangeButtons) dlg.EnableControl(id, true);
    }
    CloseDataLog();
}

void OnMonitorButton(DialogAccess& dlg, MonitorTimer& timer) {
    if (g_bMonitoring) {
        StopMonitor(dlg, timer);
    } else {
        StartMonitor(dlg, timer);
    }
}

void OnMonitorTick(DialogAccess& dlg, MonitorTimer& timer) {
    // A tick that arrives while another runs (from a message box's own event
    // loop) is dropped, not queued: a slow line lowers the rate instead of
    // building a backlog.
    if (g_bTimerBusy) return;
    g_bTimerBusy = true;

    if (!g_bReplyPending) {
        g_bReplyPending = true;
        SendCommand("MON");
        g_bTimerBusy = false;
        return;
    }

    g_bReplyPending = false;
    std::array<std::uint8_t, kMonitorReplyStore> store{};
    if (ReceiveReply(store.data(), kMonitorReplyStore) == -1) {
        g_bMonitoring = true;
        OnMonitorButton(dlg, timer);
        g_bTimerBusy = false;
        return;
    }
    const std::string_view payload(
        reinterpret_cast<const char*>(store.data()),
        strnlen(reinterpret_cast<const char*>(store.data()), kMonitorReplyStore));
    const MonitorRecord record = DecodeMonitorReply(payload);
    const std::string sample = ShowMonitorRecord(dlg, record);
    // Only values that came from the controller go into the log: a short
    // reply is shown (its missing fields as 0) but not logged.
    if (record.complete && g_hLogFile != platform::kInvalidFile) WriteDataLogRow(sample);
    g_bTimerBusy = false;
}

std::string ShowMonitorRecord(DialogAccess& dlg, const MonitorRecord& record) {
    std::bitset<kSensorCount> sensors;
    for (std::size_t i = 0; i < kSensorCount; ++i)
        sensors[i] = dlg.IsControlChecked(kSensorBoxes[i]);
    MonitorView view = RenderMonitorRecord(record, sensors, g_nHeartbeat);
    g_nHeartbeat = g_nHeartbeat == 0 ? 1 : 0;
    for (std::size_t i = 0; i < view.summaries.size(); ++i) {
        dlg.SetControlBytes(view.summaryBoxes[i], view.summaries[i]);
    }
    dlg.SetControlBytes(ctl::kMonitorText, view.monitorText);
    return std::move(view.sampleValues);
}

}  // namespace zn84
