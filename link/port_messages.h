#pragma once
// The link's short messages and the frame every front end puts around them.
// The first line is always the tool's short message ("RES TO", "Open Err1");
// the lines below name the device and what to do about it. Why a port would
// not open is data (OpenFailure in link/comm_port.h); each front end adds
// its own advice for its user.
#include <string>
#include <string_view>

#include "link/comm_port.h"
#include "platform/serial_port.h"

namespace zn84 {

// The message of a reply that did not arrive in time.
inline constexpr std::string_view kReplyTimeoutMessage = "RES TO";

// Which system's words a text uses: port names, where the user looks them
// up, who may use a port. Both can be produced (and checked) on either.
enum class PortSystem { kUnix, kWindows };
#ifdef _WIN32
inline constexpr PortSystem kThisPortSystem = PortSystem::kWindows;
#else
inline constexpr PortSystem kThisPortSystem = PortSystem::kUnix;
#endif

// The exchange in progress failed because the device has gone.
std::string PortGoneMessage(std::string_view device);

// The fault a front end explains for `failure`: the one the system reported,
// except that a device without line settings is no serial port unless it
// has gone or is held elsewhere. Not asked for kSetLine, whose one cause is
// the line settings refused.
platform::PortFault ExplainedFault(const OpenFailure& failure);

// An open failure as every front end shows it: its stage's short message
// ("Open Err1", "Open Err2", "Open Err3"), the device with the system's own
// words, and `advice`, the front end's words for its user.
std::string OpenFailureLines(const OpenFailure& failure, std::string_view advice);

}  // namespace zn84
