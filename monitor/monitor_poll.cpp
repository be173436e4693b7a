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
    idc::kClose,   idc::kRead,     idc::kThClose,      idc::kThOpen,
    idc::kThIdle,  idc::kThReturn, idc::kSaveSettings, idc::kInitializeSettings,
    idc::kBuzzOff,
};

constexpr int kSensorBoxes[kSensorCount] = {
    idc::kCurrent1, idc::kCurrent2, idc::kCurrent3,   idc::kCurrent4,
    idc::kVoltage1, idc::kVoltage2, idc::kFuelLevel1, idc::kFuelLevel2,
};

}  // namespace

void StartMonitor(DialogAccess& dlg, MonitorTimer& timer) {
    g_bTimerBusy = false;
    g_bMonitoring = true;
    g_bReplyPending = false;
    g_nTimerId = timer.SetTimer(kMonitorTimerId, g_nSamplePeriod / 2);
    dlg.SetControlBytes(idc::kMonitor, "Mon Stop");
    dlg.EnableControl(idc::kOpen, false);
    for (int id : kExchangeButtons) dlg.EnableControl(id, false);
    g_nSampleCount = 0;
    CreateDataLog();
}

void StopMonitor(DialogAccess& dlg, MonitorTimer& timer) {
    timer.KillTimer(g_nTimerId);
    g_bMonitoring = false;
    dlg.SetControlBytes(idc::kMonitor, "Mon Start");
    // The port is still open, unless its device went away and the link
    // closed it: then the dialog already shows the closed state.
    if (!CommPortHasGone()) {
        dlg.EnableControl(idc::kOpen, false);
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
        SendCommand(kMonitorCommand);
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
    dlg.SetControlBytes(idc::kMonitorText, view.monitorText);
    return std::move(view.sampleValues);
}

}  // namespace zn84
