#pragma once
// How the process meets the signals a desktop tool on a serial line can be
// sent for an ordinary failed write.

namespace platform {

// Call first thing at start-up, before any file or device is written.
//
// A write that crosses the file-size limit (ulimit -f) raises SIGXFSZ, and a
// write into a pipe or socket nobody reads raises SIGPIPE; by default either
// kills the process on the spot, mid-row in the data log and with the dialog
// gone. Ignored, the same writes fail with EFBIG or EPIPE, which the callers
// already handle like a full disk or a vanished line. Windows has neither
// signal, so there it does nothing.
void SetUpProcessSignals();

}  // namespace platform
