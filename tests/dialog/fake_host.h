#pragma once
// The dialog layer over the in-memory dialog, with a host and a timer that
// only record what a window would have done.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialog/czn62_dlg.h"
#include "dialog/dialog_host.h"
#include "monitor/monitor_poll.h"
#include "settings/memory_dialog.h"

namespace zn84::test {

class FakeHost : public DialogHost {
  public:
    void ShowMessage(std::string_view text) override {
        messages.emplace_back(text);
        cursorAtMessage.push_back(waitDepth);
    }
    bool AskOkCancel(std::string_view text) override {
        questions.emplace_back(text);
        cursorAtMessage.push_back(waitDepth);
        return answerOk;
    }
    void EndDialog() override { ++ended; }
    void SetWaitCursor(bool on) override {
        waitDepth += on ? 1 : -1;
        cursorCalls.push_back(on);
    }
    void SetPortItems(const std::vector<std::string>& items) override { portItems = items; }
    std::vector<std::string> PresentPortItems() override { return present; }
    std::vector<platform::PresentPort> PresentPorts() override { return presentPorts; }
    std::string LoadRememberedPort() override { return remembered; }
    void SaveRememberedPort(const std::string& boxText) override {
        remembered = boxText;
        ++saves;
    }
    std::string LoadRememberedAdapter() override { return rememberedAdapter; }
    void SaveRememberedAdapter(const std::string& adapter) override { rememberedAdapter = adapter; }
    void NoteQuietly(std::string_view line) override { notes.emplace_back(line); }

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<int> cursorAtMessage;  // wait-cursor depth when each box came up
    std::vector<bool> cursorCalls;
    int waitDepth = 0;
    bool answerOk = false;
    int ended = 0;
    std::vector<std::string> present;
    std::vector<std::string> portItems;
    std::string remembered;  // what the user's settings keep between starts
    int saves = 0;
    std::vector<platform::PresentPort> presentPorts;  // with the system's facts
    std::string rememberedAdapter;
    std::vector<std::string> notes;  // quiet lines (standard error in a real host)
};

// Ticks are not timed: the test calls OnTimer itself.
class FakeTimer : public MonitorTimer {
  public:
    std::uintptr_t SetTimer(unsigned id, unsigned intervalMs) override {
        lastId = id;
        lastInterval = intervalMs;
        running = true;
        return ++handles;
    }
    void KillTimer(std::uintptr_t timer) override {
        if (timer == handles) running = false;
        ++kills;
    }
    unsigned lastId = 0;
    unsigned lastInterval = 0;
    bool running = false;
    std::uintptr_t handles = 0;
    int kills = 0;
};

// One start of the dialog: controls, timer, host and the layer over them.
struct DialogUnderTest {
    explicit DialogUnderTest(FakeHost& h, bool numberedEdits = false,
                             const std::optional<std::string>& startPort = std::nullopt)
        : dlg(numberedEdits), host(h), layer(dlg, timer, host) {
        layer.OnInitDialog(startPort);
    }
    MemoryDialog dlg;
    FakeTimer timer;
    FakeHost& host;
    CZN62Dlg layer;
};

}  // namespace zn84::test
