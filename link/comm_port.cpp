#include "link/comm_port.h"

#include "link/app_message.h"

namespace zn84 {

platform::PortHandle g_hComm = platform::kInvalidPort;

std::string PortNameFromBoxText(const std::string& boxText) {
    const auto paren = boxText.find('(');
    if (paren == std::string::npos || paren == 0) return boxText;
    return boxText.substr(0, paren);
}

namespace {

// The message comes first and the handle is released after the user has
// closed the box, so nothing else can grab the port in between.
bool FailOpen(const char* message) {
    AppMessageBox(message);
    platform::ClosePort(g_hComm);
    g_hComm = platform::kInvalidPort;
    return false;
}

}  // namespace

bool OpenCommPort(const std::string& boxText) {
    const std::string device = platform::DeviceNameForPort(PortNameFromBoxText(boxText));

    CloseCommPort();
    g_hComm = platform::OpenDevice(device);
    if (g_hComm == platform::kInvalidPort) {
        AppMessageBox("Open Err1");
        return false;
    }

    platform::LineSettings line{};
    if (!platform::GetLineSettings(g_hComm, line)) return FailOpen("Open Err2");
    platform::SetControllerLine(line);
    if (!platform::SetLineSettings(g_hComm, line)) return FailOpen("Open Err3");

    platform::SetPollingTimeouts(g_hComm);
    platform::RaiseDtr(g_hComm);
    platform::RaiseRts(g_hComm);
    return true;
}

void CloseCommPort() {
    if (g_hComm == platform::kInvalidPort) return;
    platform::ClosePort(g_hComm);
    g_hComm = platform::kInvalidPort;
}

}  // namespace zn84
