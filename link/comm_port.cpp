#include "link/comm_port.h"

namespace zn84 {

platform::PortHandle g_hComm = platform::kInvalidPort;

std::string PortNameFromBoxText(const std::string& boxText) {
    const auto paren = boxText.find('(');
    if (paren == std::string::npos || paren == 0) return boxText;
    return boxText.substr(0, paren);
}

namespace {

std::string s_device;
std::string s_name;
bool s_gone = false;

PortGoneHandler& GoneHandler() {
    static PortGoneHandler handler;
    return handler;
}

OpenFailure FailureAt(OpenStage stage) {
    const int error = platform::LastPortError();
    return {stage,
            s_device,
            error,
            platform::ClassifyPortError(error),
            error != 0 ? platform::PortErrorText(error) : std::string(),
            s_name};
}

// The failure is told first and the handle is released after the user has
// read it, so nothing else can grab the port in between.
OpenResult FailOpen(OpenStage stage, const OpenFailureTeller& tell) {
    OpenResult result{FailureAt(stage)};
    if (tell) tell(*result.failure);
    if (g_hComm != platform::kInvalidPort) platform::ClosePort(g_hComm);
    g_hComm = platform::kInvalidPort;
    return result;
}

}  // namespace

OpenResult OpenCommPort(const std::string& boxText, const OpenFailureTeller& tell) {
    CloseCommPort();
    const std::string name = PortNameFromBoxText(boxText);
    s_device = platform::DeviceNameForPort(name);
    s_name = name.empty() ? std::string() : platform::ShownPortName(name);
    g_hComm = platform::OpenDevice(s_device);
    if (g_hComm == platform::kInvalidPort) return FailOpen(OpenStage::kOpen, tell);

    platform::LineSettings line{};
    if (!platform::GetLineSettings(g_hComm, line)) return FailOpen(OpenStage::kLineSettings, tell);
    platform::SetControllerLine(line);
    if (!platform::SetLineSettings(g_hComm, line)) return FailOpen(OpenStage::kSetLine, tell);

    platform::SetPollingTimeouts(g_hComm);
    platform::RaiseDtr(g_hComm);
    platform::RaiseRts(g_hComm);
    return {};
}

void CloseCommPort() {
    s_gone = false;
    if (g_hComm == platform::kInvalidPort) return;
    platform::ClosePort(g_hComm);
    g_hComm = platform::kInvalidPort;
}

const std::string& CommPortDevice() { return s_device; }
const std::string& CommPortName() { return s_name; }

PortGoneHandler SetPortGoneHandler(PortGoneHandler handler) {
    PortGoneHandler previous = std::move(GoneHandler());
    GoneHandler() = std::move(handler);
    return previous;
}

void CloseGoneCommPort() {
    CloseCommPort();
    s_gone = true;
    if (GoneHandler()) GoneHandler()();
}

bool CommPortHasGone() { return s_gone; }

}  // namespace zn84
