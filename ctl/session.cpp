#include "ctl/session.h"

#include <time.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <utility>

#include "link/app_message.h"
#include "link/comm_port.h"
#include "settings/read_settings.h"

namespace zn84::ctl {
namespace {

std::vector<std::string> g_messages;
bool g_yes = false;

// A message box's text has a short first line and advice below it; on a
// terminal it reads better as one line, its parts apart by "; ".
std::string OneLine(std::string_view text) {
    std::string line;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view part = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\r')) part.remove_suffix(1);
        if (part.empty()) continue;
        if (!line.empty()) line += "; ";
        line += part;
    }
    return line;
}

}  // namespace

std::string Timestamp() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff / 60;
    std::snprintf(text + n, sizeof text - n, ".%03ld%c%02ld:%02ld", ts.tv_nsec / 1000000L,
                  offset < 0 ? '-' : '+', (offset < 0 ? -offset : offset) / 60,
                  (offset < 0 ? -offset : offset) % 60);
    return text;
}

void StartSession(bool yes) {
    g_yes = yes;
    SetAppMessageHandler([](std::string_view text) { g_messages.push_back(OneLine(text)); });
    SetAppConfirmHandler([](std::string_view question) { return Confirm(question); });
}

std::vector<std::string> TakeMessages() { return std::exchange(g_messages, {}); }
bool HaveMessages() { return !g_messages.empty(); }

int Fail(int status, std::string_view what) {
    std::string line = "zn84ctl: ";
    line += what;
    const auto messages = TakeMessages();
    for (std::size_t i = 0; i < messages.size(); ++i) line += (i == 0 ? ": " : "; ") + messages[i];
    std::fprintf(stderr, "%s\n", line.c_str());
    return status;
}

void FlushMessages() {
    for (const std::string& m : TakeMessages()) std::fprintf(stderr, "zn84ctl: %s\n", m.c_str());
}

bool OpenPort(const std::string& name) {
    if (OpenCommPort(name)) {
        FlushMessages();
        return true;
    }
    Fail(kNoPort, "cannot open the port");
    return false;
}

bool ReadUnit(MemoryDialog& dlg) {
    const ReadOutcome outcome = ReadSettingsChecked(dlg);
    if (outcome.complete) {
        FlushMessages();
        return true;
    }
    const std::string where = "READ stopped at \"" + outcome.failedCommand + "\"";
    if (outcome.badCheck) {
        Fail(kNoAnswer, where + ": its reply failed the check byte twice");
    } else if (HaveMessages()) {
        Fail(kNoAnswer, where);
    } else {
        Fail(kNoAnswer, where + ": the reply was empty");
    }
    return false;
}

bool Confirm(std::string_view question) {
    if (g_yes) return true;
    std::fprintf(stderr, "%.*s [y/N] ", static_cast<int>(question.size()), question.data());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::fprintf(stderr, "\n");
        return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes";
}

}  // namespace zn84::ctl
