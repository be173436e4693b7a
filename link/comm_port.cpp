/*
 * Keeps the process's single serial port handle, the device and shown names of the last port
 * opened, and whether its device went away. OpenCommPort closes any open port, sets s_device and
 * s_name, then opens the device into g_hComm through OpenControllerLine. CloseGoneCommPort closes
 * the port, marks it gone and calls the installed handler.
 */
#include "link/comm_port.h"

namespace zn84 {

platform::PortHandle g_hComm = platform::kInvalidPort;

std::string PortNameFromBoxText(const std::string& boxText) {
    const auto paren = boxText.find('(');
    // With no "(", or one at position 0, the whole text is the name: "(USB)" stays "(USB)", while
    // "COM12(USB)" gives "COM12".
    if (paren == std::string::npos || paren == 0) return boxText;
    return boxText.substr(0, paren);
}

namespace {

std::string s_device;
std::string s_name;
// Set only by CloseGoneCommPort; every CloseCommPort clears it, and so does every OpenCommPort.
bool s_gone = false;

PortGoneHandler& GoneHandler() {
    static PortGoneHandler handler;
    return handler;
}

}  // namespace

std::optional<OpenFailure> OpenControllerLine(const std::string& device,
                                              platform::PortHandle& handle,
                                              const OpenFailureTeller& tell,
                                              const std::string& shownName) {
    // The failure is told first and the handle is released after the user
    // has read it, so nothing else can grab the port in between.
    auto fail = [&](OpenStage stage) {
        // Read before the handle is closed below, so the failing step's error code is the one
        // reported.
        const int error = platform::LastPortError();
        // systemText stays empty when the error code is 0.
        const OpenFailure failure{stage,
                                  device,
                                  error,
                                  platform::ClassifyPortError(error),
                                  error != 0 ? platform::PortErrorText(error) : std::string(),
                                  shownName};
        if (tell) tell(failure);
        // After a failed OpenDevice the handle is still invalid, so only a real handle is closed.
        if (handle != platform::kInvalidPort) platform::ClosePort(handle);
        handle = platform::kInvalidPort;
        return std::optional<OpenFailure>(failure);
    };
    handle = platform::OpenDevice(device);
    if (handle == platform::kInvalidPort) return fail(OpenStage::kOpen);

    platform::LineSettings settings{};
    if (!platform::GetLineSettings(handle, settings)) return fail(OpenStage::kLineSettings);
    platform::SetControllerLine(settings);
    if (!platform::SetLineSettings(handle, settings)) return fail(OpenStage::kSetLine);

    // Reached only when every stage succeeded; the device stays held in `handle` for the caller.
    platform::SetPollingTimeouts(handle);
    platform::RaiseDtr(handle);
    platform::RaiseRts(handle);
    return std::nullopt;
}

OpenResult OpenCommPort(const std::string& boxText, const OpenFailureTeller& tell) {
    CloseCommPort();
    const std::string name = PortNameFromBoxText(boxText);
    s_device = platform::DeviceNameForPort(name);
    // An empty box text gives an empty shown name, so failure messages then name no port.
    s_name = name.empty() ? std::string() : platform::ShownPortName(name);
    return {OpenControllerLine(s_device, g_hComm, tell, s_name)};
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
    // Moves the old handler out before the new one goes in, since both share one static.
    PortGoneHandler previous = std::move(GoneHandler());
    GoneHandler() = std::move(handler);
    return previous;
}

void CloseGoneCommPort() {
    CloseCommPort();
    s_gone = true;
    // An empty handler is skipped; the port is still closed and marked gone.
    if (GoneHandler()) GoneHandler()();
}

bool CommPortHasGone() { return s_gone; }

}  // namespace zn84
