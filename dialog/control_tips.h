#pragma once
// Tooltips the dialog gives its controls, the same in every front end.

namespace zn84 {

// The monitor box (edit 1040). Its last line is the heartbeat: it changes
// with every sample, so a frozen line means the controller stopped answering.
inline constexpr const char* kMonitorBoxTip =
    "The last line alternates between - and * with every sample received: while it keeps "
    "changing, the controller is answering.";

}  // namespace zn84
