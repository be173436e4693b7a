#pragma once
// The live monitor: MONITOR starts and stops a 250 ms tick that sends "MON"
// on one tick and reads its reply on the next, so a receive normally finds
// the reply already waiting instead of blocking the dialog. Plain state and
// calls; the timer and the controls come in through small interfaces.
#include <cstdint>
#include <string>

#include "monitor/monitor_record.h"
#include "settings/dialog_access.h"

namespace zn84 {

extern bool g_bMonitoring;    // from Start to Stop
extern bool g_bReplyPending;  // the next tick reads the reply
extern bool g_bTimerBusy;     // a tick is running; ticks meanwhile are dropped
extern std::uintptr_t g_nTimerId;
inline constexpr std::int32_t g_nSamplePeriod = 500;  // ms per sample, two ticks
extern int g_nHeartbeat;  // picks the monitor box's last line; never reset

inline constexpr unsigned kMonitorTimerId = 1;
inline constexpr std::uint16_t kMonitorReplyStore = 300;

// The dialog's timer: ticks must arrive on the dialog's thread, also while a
// message box is open.
class MonitorTimer {
  public:
    virtual ~MonitorTimer() = default;
    virtual std::uintptr_t SetTimer(unsigned id, unsigned intervalMs) = 0;
    virtual void KillTimer(std::uintptr_t timer) = 0;
};

// MONITOR clicked: Start when not monitoring, otherwise Stop.
void OnMonitorButton(DialogAccess& dlg, MonitorTimer& timer);

// One timer tick.
void OnMonitorTick(DialogAccess& dlg, MonitorTimer& timer);

void StartMonitor(DialogAccess& dlg, MonitorTimer& timer);
void StopMonitor(DialogAccess& dlg, MonitorTimer& timer);

// Shows a sample: the four summary boxes, then the monitor box, with the
// sensors checked right now. Flips the heartbeat. Returns the sample values
// for the data log.
std::string ShowMonitorRecord(DialogAccess& dlg, const MonitorRecord& record);

}  // namespace zn84
