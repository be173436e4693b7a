/*
 * On POSIX, ignores SIGXFSZ and SIGPIPE so such writes fail with an error instead of killing the
 * process.
 */
#include "platform/process_signals.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace platform {

void SetUpProcessSignals() {
#ifndef _WIN32
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
#endif
}

}  // namespace platform
