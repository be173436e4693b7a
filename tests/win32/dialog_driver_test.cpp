// The real zn84-duze.exe driven from outside through the window system
// alone, as a user would: its dialog found by caption, control texts read and
// set, enabled and checked states read, buttons clicked, keys pressed,
// message boxes read and answered. The simulator behind COM5 logs every
// command it receives (zn84-sim --verbose), which is how the bytes the
// dialog sent are checked.
//
// Environment (scripts/wine_test.sh sets it): ZN84_DUZE_EXE, ZN84_SIM_LOG
// (the good simulator's log), ZN84_PORT_GOOD, ZN84_PORT_NOT_SERIAL,
// ZN84_PORT_MISSING, ZN84_PORT_HANGUP (a simulator that hangs up after a few
// replies), ZN84_HISTORY (a folder of its own for the units' snapshots, which
// the dialog inherits). The tests share one dialog process and run in order.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "res/dialog_template.h"

namespace zn84 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::wstring Wide(std::string_view s) { return std::wstring(s.begin(), s.end()); }

std::string Narrow(std::wstring_view s) {
    std::string out;
    for (wchar_t c : s) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return out;
}

// The lines "zn84-sim: << payload" of the simulator's log: the command
// payloads it received, escapes as the simulator writes them.
std::vector<std::string> SimCommands() {
    std::ifstream log(Env("ZN84_SIM_LOG"));
    std::vector<std::string> commands;
    const std::string mark = "zn84-sim: << ";
    for (std::string line; std::getline(log, line);) {
        if (line.rfind(mark, 0) == 0) commands.push_back(line.substr(mark.size()));
    }
    return commands;
}

// The snapshot files under $ZN84_HISTORY, in every unit's folder.
std::vector<std::filesystem::path> SnapshotPaths() {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(Env("ZN84_HISTORY"), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() == ".toml") files.push_back(it->path());
    }
    return files;
}

std::size_t SnapshotFiles() { return SnapshotPaths().size(); }

// The one snapshot in `after` that `before` did not have, read whole; empty
// unless there is exactly one.
std::string NewSnapshotText(const std::vector<std::filesystem::path>& before,
                            const std::vector<std::filesystem::path>& after) {
    std::vector<std::filesystem::path> added;
    for (const auto& path : after) {
        if (std::find(before.begin(), before.end(), path) == before.end()) added.push_back(path);
    }
    if (added.size() != 1) return {};
    std::ifstream file(added[0], std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::vector<std::string> kReadCommands = {
    "commr", "thrcr", "strcr",       "trmcr", "kilcr", "tlr",  "tir",  "thr",
    "tsr",   "isr",   "msr",         "ftr",   "fsir",  "fsrr", "htar", "har",
    "mr",    "vr",    "opidsnread1", "TOT",   "TFC",   "TGE",  "TPC",
};

constexpr int kPushButtons[] = {
    idc::kOpen,
    idc::kClose,
    idc::kRead,
    idc::kExit,
    idc::kThClose,
    idc::kThIdle,
    idc::kThOpen,
    idc::kThReturn,
    idc::kBuzzOff,
    idc::kSaveSettings,
    idc::kInitializeSettings,
    idc::kMonitor,
};
constexpr int kPortButtons[] = {
    idc::kSaveSettings, idc::kInitializeSettings,
    idc::kMonitor,      idc::kRead,
    idc::kThClose,      idc::kThOpen,
    idc::kThIdle,       idc::kThReturn,
    idc::kBuzzOff,
};

struct Box {
    HWND hwnd = nullptr;
    std::string caption;
    std::string text;
};

class RunningDialog {
  public:
    // Starts the program and waits for its dialog. The time it took is the
    // start-up figure.
    bool Start(const std::string& exe = Env("ZN84_DUZE_EXE"), const std::string& arguments = "") {
        const auto t0 = Clock::now();
        if (!Launch(exe, arguments)) return false;
        for (auto end = t0 + 30s; Clock::now() < end; std::this_thread::sleep_for(5ms)) {
            dialog_ = FindOwnWindow(L"ZN84-DUZE 1.0");
            if (dialog_ && IsWindowVisible(dialog_)) break;
        }
        if (!dialog_) return false;
        startup_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        thread_ = GetWindowThreadProcessId(dialog_, nullptr);
        return true;
    }

    // Starts the program with `arguments` and does not wait for anything.
    bool Launch(const std::string& exe, const std::string& arguments) {
        std::wstring command = L"\"" + Wide(exe) + L"\"";
        if (!arguments.empty()) command += L" " + Wide(arguments);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &process_) != FALSE;
    }

    ~RunningDialog() {
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 1);
            }
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }

    double StartupMs() const { return startup_ms_; }
    HWND Dialog() const { return dialog_; }
    HANDLE Process() const { return process_.hProcess; }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }

    // Returns once the dialog's loop has taken every message posted to it
    // before: the command running has ended, or it waits in a message box.
    // A sent message is no such mark: a thread that is itself waiting on
    // another thread's reply handles the messages sent to it, and under Wine
    // a dialog does so in the middle of a command. So the mark is a posted
    // message with an effect the driver can read: a new number as the data
    // of the port list's first item, which the dialog never uses.
    void Settle() const {
        HWND mark = Item(idc::kPort);
        const LPARAM number = ++marks_;
        PostMessageW(mark, CB_SETITEMDATA, 0, number);
        // A command that ends the dialog takes the mark with it.
        for (auto end = Clock::now() + 60s; IsWindow(mark) && Clock::now() < end;) {
            DWORD_PTR data = 0;
            if (SendMessageTimeoutW(mark, CB_GETITEMDATA, 0, 0, SMTO_NORMAL, 60000, &data) &&
                static_cast<LPARAM>(data) == number) {
                return;
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    static std::string TextOf(HWND w) {
        DWORD_PTR length = 0;
        SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length);
        std::wstring text(length + 1, L'\0');
        DWORD_PTR got = 0;
        SendMessageTimeoutW(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                            SMTO_NORMAL, 10000, &got);
        text.resize(got);
        return Narrow(text);
    }
    std::string Text(int id) const { return TextOf(Item(id)); }

    void SetText(int id, std::string_view text) const {
        const std::wstring wide = Wide(text);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                            SMTO_NORMAL, 10000, &ignored);
    }

    void Select(int id, int index) const {
        SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }

    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    bool Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    // A user cannot click a disabled button; under Wine a BM_CLICK would
    // still run its handler, so the driver refuses.
    // A button the previous command enables may still be on its way on a
    // loaded machine: wait for it as a user would, then refuse.
    void Click(int id) const {
        for (auto end = Clock::now() + 5000ms; !Enabled(id) && Clock::now() < end;) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(Enabled(id)) << "control " << id << " is disabled";
        PostMessageW(Item(id), BM_CLICK, 0, 0);
        Settle();
    }

    // A key press as the dialog's message loop receives it.
    void Key(UINT vk) const {
        HWND focus = Focus();
        PostMessageW(focus ? focus : dialog_, WM_KEYDOWN, vk, 1);
        PostMessageW(focus ? focus : dialog_, WM_KEYUP, vk, 0xC0000001);
        Settle();
    }

    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(thread_, &info) ? info.hwndFocus : nullptr;
    }

    // The process's message box, if one appears within `wait`.
    std::optional<Box> FindMessageBox(std::chrono::milliseconds wait = 5000ms) const {
        for (auto end = Clock::now() + wait;; std::this_thread::sleep_for(5ms)) {
            HWND box = FindOwnWindow(nullptr, dialog_);
            if (box && IsWindowVisible(box)) {
                return Box{box, TextOf(box), TextOf(GetDlgItem(box, 0xFFFF))};
            }
            if (Clock::now() >= end) return std::nullopt;
        }
    }

    // Presses a message box's button and waits for the box to go.
    void Press(const Box& box, int button) const {
        PostMessageW(GetDlgItem(box.hwnd, button), BM_CLICK, 0, 0);
        for (auto end = Clock::now() + 5s; IsWindow(box.hwnd) && Clock::now() < end;) {
            std::this_thread::sleep_for(5ms);
        }
        Settle();
    }

    bool WaitExit(std::chrono::milliseconds wait, DWORD* code) const {
        if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(wait.count())) !=
            WAIT_OBJECT_0) {
            return false;
        }
        GetExitCodeProcess(process_.hProcess, code);
        return true;
    }

  private:
    struct Search {
        DWORD pid;
        const wchar_t* caption;
        HWND besides;
        HWND found;
    };

    // A top-level dialog-class window of the process: by caption, or any
    // other than `besides`.
    HWND FindOwnWindow(const wchar_t* caption, HWND besides = nullptr) const {
        Search s{process_.dwProcessId, caption, besides, nullptr};
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto* search = reinterpret_cast<Search*>(p);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                wchar_t cls[16]{};
                GetClassNameW(w, cls, 16);
                if (pid != search->pid || std::wstring(cls) != L"#32770" || w == search->besides)
                    return TRUE;
                wchar_t title[64]{};
                GetWindowTextW(w, title, 64);
                if (search->caption && std::wstring(title) != search->caption) return TRUE;
                search->found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&s));
        return s.found;
    }

    PROCESS_INFORMATION process_{};
    HWND dialog_ = nullptr;
    DWORD thread_ = 0;
    double startup_ms_ = 0;
    mutable LPARAM marks_ = 0;
};

// The port box's text of the last Open that worked, which the next start
// shows again.
std::string g_lastOpened;

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

class DialogDriver : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dialog_ = new RunningDialog;
        if (!dialog_->Start()) {
            delete dialog_;
            dialog_ = nullptr;
            return;
        }
        std::printf("start to dialog shown: %.0f ms\n", dialog_->StartupMs());
    }
    static void TearDownTestSuite() {
        delete dialog_;
        dialog_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(dialog_, nullptr) << "zn84-duze.exe did not show its dialog";
        ASSERT_TRUE(IsWindow(dialog_->Dialog())) << "the dialog has gone";
    }

    // Opens `port` and expects it to work.
    void OpenPort(const std::string& port) {
        d().SetText(idc::kPort, port);
        d().Click(idc::kOpen);
        ASSERT_FALSE(d().FindMessageBox(100ms)) << "Open " << port << " failed";
        ASSERT_TRUE(d().Enabled(idc::kClose));
        g_lastOpened = port;
    }

    // The commands the simulator received since `before` commands.
    static std::vector<std::string> Since(std::size_t before) {
        std::vector<std::string> all = SimCommands();
        return std::vector<std::string>(
            all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
    }

    void ExpectClosedPortButtons() {
        EXPECT_TRUE(d().Enabled(idc::kOpen));
        EXPECT_FALSE(d().Enabled(idc::kClose));
        for (int id : kPortButtons) EXPECT_FALSE(d().Enabled(id)) << id;
    }

    static RunningDialog& d() { return *dialog_; }
    static RunningDialog* dialog_;
};

RunningDialog* DialogDriver::dialog_ = nullptr;

TEST_F(DialogDriver, StartsWithCom3AndOnlyOpenAndExit) {
    EXPECT_EQ(RunningDialog::TextOf(d().Dialog()), "ZN84-DUZE 1.0");
    EXPECT_EQ(d().Text(idc::kPort), "COM3");
    for (int id : kPushButtons) {
        EXPECT_EQ(d().Enabled(id), id == idc::kOpen || id == idc::kExit) << id;
    }
    // The focus starts in the port box (its edit field).
    HWND focus = d().Focus();
    EXPECT_TRUE(focus == d().Item(idc::kPort) || GetParent(focus) == d().Item(idc::kPort));
    // Centred on its monitor's work area, as Windows centres a dialog.
    RECT frame{};
    GetWindowRect(d().Dialog(), &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(d().Dialog(), MONITOR_DEFAULTTONULL), &monitor));
    const RECT& work = monitor.rcWork;
    std::printf("dialog %ldx%ld at %ld,%ld on a work area of %ldx%ld at %ld,%ld\n",
                frame.right - frame.left, frame.bottom - frame.top, frame.left, frame.top,
                work.right - work.left, work.bottom - work.top, work.left, work.top);
    EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);
    // Nothing is chosen in the channel lists, nothing checked.
    EXPECT_EQ(d().Text(idc::kThrottleChannel), "");
    for (int id : {idc::kPwm, idc::kSbus, idc::kCurrent1}) EXPECT_FALSE(d().Checked(id)) << id;
}

// Dropping the list down brings it up to date: COM1 ... COM20, then the
// ports present ("COM4(USB Serial Port, FTDI, A50285BI)"); the box's text
// stays as the user left it.
TEST_F(DialogDriver, PortListIsTheTemplatesPortsThenThePresentOnes) {
    HWND box = d().Item(idc::kPort);
    d().SetText(idc::kPort, "COM77");
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    d().Settle();
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    d().Settle();
    const auto count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    ASSERT_GE(count, 20);
    std::vector<std::string> items;
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring item(static_cast<std::size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1,
                          L'\0');
        SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(item.find(L'\0'));
        items.push_back(Narrow(item));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(items[i], "COM" + std::to_string(i + 1));
    for (std::size_t i = 20; i < items.size(); ++i) {
        EXPECT_EQ(items[i].rfind("COM", 0), 0u) << items[i];
    }
    // A port only the registry's classic list names (scripts/wine_test.sh
    // enters one as a driver would) is there too.
    if (const std::string listed = Env("ZN84_PORT_LISTED"); !listed.empty()) {
        EXPECT_NE(std::find(items.begin() + 20, items.end(), listed), items.end()) << listed;
    }
    std::printf("ports present after COM20: %zu\n", items.size() - 20);
    EXPECT_EQ(d().Text(idc::kPort), "COM77");
    d().SetText(idc::kPort, "COM3");
}

// Windows clicks the focused push button on Enter; here Enter does nothing.
TEST_F(DialogDriver, EnterOnTheFocusedOpenButtonDoesNothing) {
    // The focus on Open, as Tab from the port box would put it.
    PostMessageW(d().Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(d().Item(idc::kOpen)), TRUE);
    d().Settle();
    for (auto end = Clock::now() + 2s; d().Focus() != d().Item(idc::kOpen) && Clock::now() < end;) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(d().Focus(), d().Item(idc::kOpen));
    d().Key(VK_RETURN);
    EXPECT_FALSE(d().FindMessageBox(500ms)) << "Enter clicked Open";
    ExpectClosedPortButtons();
    EXPECT_TRUE(IsWindow(d().Dialog()));
}

TEST_F(DialogDriver, OpenFailuresExplainThemselves) {
    struct Case {
        const char* port_variable;
        const char* first_line;
    };
    for (const Case& c :
         {Case{"ZN84_PORT_MISSING", "Open Err1"}, Case{"ZN84_PORT_NOT_SERIAL", "Open Err2"}}) {
        SCOPED_TRACE(c.first_line);
        d().SetText(idc::kPort, Env(c.port_variable));
        d().Click(idc::kOpen);
        const std::optional<Box> box = d().FindMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "zn84-duze");
        EXPECT_EQ(FirstLine(box->text), c.first_line);
        EXPECT_NE(box->text.find(Env(c.port_variable)), std::string::npos) << box->text;
        EXPECT_GT(box->text.size(), std::string(c.first_line).size() + 20) << "no explanation";
        d().Press(*box, IDOK);
        ExpectClosedPortButtons();
    }
}

TEST_F(DialogDriver, OpenAndCloseSwitchTheButtons) {
    OpenPort(Env("ZN84_PORT_GOOD"));
    EXPECT_FALSE(d().Enabled(idc::kOpen));
    for (int id : kPortButtons) EXPECT_TRUE(d().Enabled(id)) << id;
    EXPECT_TRUE(d().Checked(idc::kCurrent1));
    EXPECT_TRUE(d().Checked(idc::kCurrent2));
    EXPECT_FALSE(d().Checked(idc::kCurrent3));
    d().Click(idc::kClose);
    ExpectClosedPortButtons();
    OpenPort(Env("ZN84_PORT_GOOD"));
}

TEST_F(DialogDriver, ReadFillsEveryBoxAndTheIdentification) {
    const std::size_t before = SimCommands().size();
    const std::size_t snapshots = SnapshotFiles();
    d().Click(idc::kRead);
    EXPECT_FALSE(d().FindMessageBox(100ms));
    EXPECT_EQ(Since(before), kReadCommands);
    // The unit's history got one snapshot, and the user heard nothing of it.
    if (!Env("ZN84_HISTORY").empty()) {
        EXPECT_EQ(SnapshotFiles(), snapshots + 1) << Env("ZN84_HISTORY");
    }
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
        if (c.kind == ControlKind::kNumberEdit || c.kind == ControlKind::kDropDownList ||
            c.id == idc::kTotalTime || c.id == idc::kGeneratedPower ||
            c.id == idc::kPowerConsumption) {
            EXPECT_NE(d().Text(c.id), "") << c.id;
        }
    }
    EXPECT_NE(d().Text(idc::kIdentification), "00000  0000  00000000");
    int checked = 0;
    for (int id : {idc::kPwm, idc::kSbus2, idc::kSbus, idc::kRs485}) checked += d().Checked(id);
    EXPECT_EQ(checked, 1);
}

TEST_F(DialogDriver, SaveAsksFirstThenSendsSixteenWritesStoreAndRead) {
    const std::pair<int, const char*> values[] = {
        {1004, "1100"}, {1005, "1250"}, {1006, "1900"}, {1010, "30"},   {1046, "2800"},
        {1083, "8000"}, {1007, "1200"}, {1008, "20"},   {1009, "1500"},
    };
    for (auto [id, text] : values) d().SetText(id, text);
    const int head[] = {1018, 1019, 1021, 1020, 1022, 1023, 1024, 1033,
                        1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032};
    std::string hta = "hta ";
    for (int i = 0; i < 16; ++i) {
        d().SetText(head[i], std::to_string(100 + i));
        hta += std::to_string(100 + i) + " ";
    }
    std::string ha = "ha ";
    for (int id = 1049; id <= 1061; ++id) {
        d().SetText(id, std::to_string(id - 1000));
        ha += std::to_string(id - 1000) + " ";
    }
    d().Select(idc::kThrottleChannel, 9);
    d().Select(idc::kStarterChannel, 8);
    d().Select(idc::kFuelTrimChannel, 23);
    d().Select(idc::kIgnitionChannel, 0);
    d().Click(idc::kSbus);

    // Cancel is the question's default and sends nothing.
    std::size_t before = SimCommands().size();
    const std::vector<std::filesystem::path> snapshots = SnapshotPaths();
    d().Click(idc::kSaveSettings);
    std::optional<Box> box = d().FindMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Save settings ?");
    ASSERT_NE(GetDlgItem(box->hwnd, IDCANCEL), nullptr);
    EXPECT_EQ(d().Focus(), GetDlgItem(box->hwnd, IDCANCEL)) << "Cancel is not the default";
    d().Press(*box, IDCANCEL);
    EXPECT_TRUE(Since(before).empty());
    EXPECT_EQ(SnapshotPaths(), snapshots) << "a cancelled Save left a snapshot";

    d().Click(idc::kSaveSettings);
    box = d().FindMessageBox();
    ASSERT_TRUE(box);
    d().Press(*box, IDOK);
    EXPECT_FALSE(d().FindMessageBox(100ms));
    std::vector<std::string> expected = {
        "tl2 1100", "ti2 1250", "th2 1900", "ts2 30",  "is 2800", "ms 8000",
        "fsr 1200", "fsi 20",   "ft 1500",  hta,       ha,        "thrcw 10",
        "strcw 9",  "trmcw 24", "kilcw 1",  "commw 5", "ppw9417",
    };
    expected.insert(expected.end(), kReadCommands.begin(), kReadCommands.end());
    EXPECT_EQ(Since(before), expected);
    // The READ at the end shows what the controller took.
    EXPECT_EQ(d().Text(1020), "103");
    EXPECT_EQ(d().Text(idc::kFuelTrimChannel), "24");
    EXPECT_TRUE(d().Checked(idc::kSbus));
    // The read-back went into the unit's history as one snapshot, marked as
    // a Save rather than a plain READ.
    if (!Env("ZN84_HISTORY").empty()) {
        const std::vector<std::filesystem::path> after = SnapshotPaths();
        EXPECT_EQ(after.size(), snapshots.size() + 1) << Env("ZN84_HISTORY");
        const std::string text = NewSnapshotText(snapshots, after);
        EXPECT_NE(text.find("\n# event: save\n"), std::string::npos) << text;
    }
}

TEST_F(DialogDriver, RefusedValuesGiveOneMessageAndAreNotSent) {
    d().SetText(idc::kMaxSpeed, "8001");
    d().SetText(idc::kIdlingSpeed, "");
    const std::size_t before = SimCommands().size();
    d().Click(idc::kSaveSettings);
    std::optional<Box> box = d().FindMessageBox();
    ASSERT_TRUE(box);
    d().Press(*box, IDOK);
    box = d().FindMessageBox();
    ASSERT_TRUE(box) << "no message for the refused values";
    d().Press(*box, IDOK);
    EXPECT_FALSE(d().FindMessageBox(300ms)) << "more than one message";
    for (const std::string& command : Since(before)) {
        EXPECT_NE(command.rfind("ms ", 0), 0u) << command;
        EXPECT_NE(command.rfind("is ", 0), 0u) << command;
    }
}

TEST_F(DialogDriver, InitializeAsksThenSendsTheInitialiseCommandAndReads) {
    const std::size_t before = SimCommands().size();
    d().Click(idc::kInitializeSettings);
    std::optional<Box> box = d().FindMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "Initialize settings ?");
    EXPECT_EQ(d().Focus(), GetDlgItem(box->hwnd, IDCANCEL));
    d().Press(*box, IDOK);
    std::vector<std::string> expected = {"ppi9417"};
    expected.insert(expected.end(), kReadCommands.begin(), kReadCommands.end());
    EXPECT_EQ(Since(before), expected);
    EXPECT_TRUE(d().Checked(idc::kPwm));
}

TEST_F(DialogDriver, LiveThrottleButtonsAndBuzzOffSendTheirCommands) {
    d().SetText(idc::kThrottleClosed, "1100");
    d().SetText(idc::kThrottleIdle, "1250");
    d().SetText(idc::kThrottleOpen, "1900");
    const std::size_t before = SimCommands().size();
    for (int id : {idc::kThClose, idc::kThIdle, idc::kThOpen, idc::kThReturn, idc::kBuzzOff}) {
        d().Click(id);
    }
    EXPECT_FALSE(d().FindMessageBox(100ms));
    const std::vector<std::string> expected = {"tl 1100", "ti 1250", "th 1900", "tf", "bzoff"};
    EXPECT_EQ(Since(before), expected);
}

TEST_F(DialogDriver, MonitorPollsTwiceASecondAndFillsTheSensorBoxes) {
    auto mons = [] {
        int n = 0;
        for (const std::string& c : SimCommands()) n += c == "MON";
        return n;
    };
    const int before = mons();
    const auto t0 = Clock::now();
    d().Click(idc::kMonitor);
    std::this_thread::sleep_for(3s);
    d().Click(idc::kMonitor);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const int polled = mons() - before;
    // One sample every 500 ms: the first MON goes out on the first tick.
    EXPECT_GE(polled, static_cast<int>(seconds * 2) - 1) << seconds << " s";
    EXPECT_LE(polled, static_cast<int>(seconds * 2) + 2) << seconds << " s";
    const std::string text = d().Text(idc::kMonitorText);
    EXPECT_NE(text.find('\t'), std::string::npos) << text;
    EXPECT_NE(d().Text(idc::kTotalTime), "");
    // Stopped: no more polls.
    const int stopped = mons();
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(mons(), stopped);
    EXPECT_FALSE(d().FindMessageBox(100ms));
}

// Open works on a port where no controller answers (here a simulator
// that never answers): READ and the monitor each show one box, "RES TO"
// first and then the COM port and what to check in Windows' words; the
// monitor stops as Mon Stop stops it, and the port stays open.
TEST_F(DialogDriver, ASilentControllerIsExplainedOnceForEachCommand) {
    const std::string silent = Env("ZN84_PORT_SILENT");
    if (silent.empty()) GTEST_SKIP() << "ZN84_PORT_SILENT names no port";
    d().Click(idc::kClose);
    OpenPort(silent);
    for (int command : {idc::kRead, idc::kMonitor}) {
        SCOPED_TRACE(command);
        d().Click(command);
        const std::optional<Box> box = d().FindMessageBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(FirstLine(box->text), "RES TO");
        for (const std::string& part :
             {"on " + silent + " ", std::string("powered"), std::string("Device Manager")}) {
            EXPECT_NE(box->text.find(part), std::string::npos) << part << " in " << box->text;
        }
        EXPECT_EQ(box->text.find("/dev/"), std::string::npos) << box->text;
        d().Press(*box, IDOK);
        EXPECT_FALSE(d().FindMessageBox(1500ms)) << "more than one box";
        if (command == idc::kMonitor) {
            EXPECT_EQ(d().Text(idc::kMonitor), "Mon Start");
        }
        EXPECT_TRUE(d().Enabled(idc::kClose));
        EXPECT_TRUE(d().Enabled(idc::kRead));
    }
    d().Click(idc::kClose);
    OpenPort(Env("ZN84_PORT_GOOD"));
}

// A figure, not a test: a minute of monitoring, between two lines the
// script (scripts/wine_test.sh --bench) reads the dialog process's CPU
// time at; Wine does not report another process's times to a Windows
// program.
TEST_F(DialogDriver, DISABLED_MonitorCpuOverAMinute) {
    d().Click(idc::kMonitor);
    std::printf("monitor running\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(60s);
    std::printf("monitor stopping\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(1s);
    d().Click(idc::kMonitor);
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST_F(DialogDriver, UnpluggedAdapterClosesThePort) {
    d().Click(idc::kClose);
    OpenPort(Env("ZN84_PORT_HANGUP"));
    d().Click(idc::kRead);
    int boxes = 0;
    for (std::optional<Box> box; (box = d().FindMessageBox(1500ms)); ++boxes) {
        d().Press(*box, IDOK);
    }
    EXPECT_EQ(boxes, 1) << "one message, not one per exchange";
    // Windows fails ReadFile on a removed USB-serial device; Wine, on a
    // pseudo-terminal whose other side has closed, reports no error, so there
    // the tool only times out and the port stays open.
    if (!RunningUnderWine()) {
        ExpectClosedPortButtons();
    } else {
        d().Click(idc::kClose);
        ExpectClosedPortButtons();
    }
}

TEST_F(DialogDriver, ExitEndsTheProgram) {
    d().Click(idc::kExit);
    DWORD code = 1;
    ASSERT_TRUE(d().WaitExit(10000ms, &code));
    EXPECT_EQ(code, 0u);
}

// The build with the data log switched on (ZN84_DUZE_LOG_EXE): a log file
// beside the program from the monitor's Start, one row per sample, and Exit
// in the middle of monitoring ends it with its one NUL byte.
TEST(DialogDriverDataLog, MonitorLogsRowsAndExitClosesTheFile) {
    const std::string exe = Env("ZN84_DUZE_LOG_EXE");
    if (exe.empty()) GTEST_SKIP() << "ZN84_DUZE_LOG_EXE names no data-log build";
    const std::string folder = exe.substr(0, exe.find_last_of("\\/") + 1);
    // Logs of earlier runs go first.
    auto logs = [&] {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(Wide(folder + "log_*.CSV").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            names.push_back(Narrow(found.cFileName));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    };
    for (const std::string& name : logs()) DeleteFileW(Wide(folder + name).c_str());
    RunningDialog dialog;
    ASSERT_TRUE(dialog.Start(exe));
    dialog.SetText(idc::kPort, Env("ZN84_PORT_GOOD"));
    dialog.Click(idc::kOpen);
    if (auto box = dialog.FindMessageBox(100ms)) FAIL() << "Open showed: " << box->text;
    ASSERT_TRUE(dialog.Enabled(idc::kClose));
    g_lastOpened = Env("ZN84_PORT_GOOD");
    dialog.Click(idc::kMonitor);
    std::this_thread::sleep_for(1600ms);
    dialog.Click(idc::kExit);
    DWORD code = 1;
    ASSERT_TRUE(dialog.WaitExit(10000ms, &code));

    const std::vector<std::string> names = logs();
    ASSERT_EQ(names.size(), 1u);
    std::ifstream file(folder + names[0], std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\0') << "the file's end byte";
    EXPECT_EQ(log.find('\0'), log.size() - 1) << "one NUL, at the end";
    int lines = 0;
    for (char c : log) lines += c == '\n';
    // The header and one row per sample: at least two in 1.6 s at 2 Hz.
    EXPECT_GE(lines, 3) << log;
    EXPECT_LE(lines, 1 + 5) << log;
}

// --help and /? show the usage with the version in a box and end with 0,
// without the dialog; a --port without a name says so and ends with 2, as
// on Linux.
TEST(DialogDriverCommandLine, HelpShowsTheUsageInABoxAndExits) {
    struct Case {
        const char* arguments;
        const char* says;
        DWORD status;
    };
    for (const Case& c :
         {Case{"--help", "Usage: zn84-duze [--port NAME]", 0},
          Case{"/?", "Usage: zn84-duze [--port NAME]", 0}, Case{"--version", "ZN84-DUZE 1.0", 0},
          Case{"--port=", "--port needs a port name", 2}}) {
        SCOPED_TRACE(c.arguments);
        RunningDialog program;
        ASSERT_TRUE(program.Launch(Env("ZN84_DUZE_EXE"), c.arguments));
        const std::optional<Box> box = program.FindMessageBox(30000ms);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, "zn84-duze");
        EXPECT_NE(box->text.find(c.says), std::string::npos) << box->text;
        if (c.status == 0) {
            EXPECT_EQ(FirstLine(box->text), "ZN84-DUZE 1.0") << box->text;
        }
        program.Press(*box, IDOK);
        DWORD code = 99;
        ASSERT_TRUE(program.WaitExit(10000ms, &code));
        EXPECT_EQ(code, c.status);
    }
}

TEST(DialogDriverEscape, EscapeDoesWhatExitDoes) {
    RunningDialog dialog;
    ASSERT_TRUE(dialog.Start());
    std::printf("start to dialog shown (second start): %.0f ms\n", dialog.StartupMs());
    // The port that last opened, kept for the user between runs.
    if (!g_lastOpened.empty()) {
        EXPECT_EQ(dialog.Text(idc::kPort), g_lastOpened);
    }
    dialog.Key(VK_ESCAPE);
    DWORD code = 1;
    ASSERT_TRUE(dialog.WaitExit(10000ms, &code));
    EXPECT_EQ(code, 0u);
}

// --no-history: the dialog still reads the unit but keeps no snapshot of it.
TEST(DialogDriverNoHistory, ReadLeavesNoSnapshot) {
    if (Env("ZN84_HISTORY").empty()) GTEST_SKIP() << "ZN84_HISTORY names no folder";
    RunningDialog dialog;
    ASSERT_TRUE(dialog.Start(Env("ZN84_DUZE_EXE"), "--no-history"));
    dialog.SetText(idc::kPort, Env("ZN84_PORT_GOOD"));
    dialog.Click(idc::kOpen);
    if (auto box = dialog.FindMessageBox(100ms)) FAIL() << "Open showed: " << box->text;
    ASSERT_TRUE(dialog.Enabled(idc::kClose));
    const std::size_t before = SimCommands().size();
    const std::vector<std::filesystem::path> snapshots = SnapshotPaths();
    dialog.Click(idc::kRead);
    EXPECT_FALSE(dialog.FindMessageBox(100ms));
    const std::vector<std::string> all = SimCommands();
    EXPECT_EQ(
        std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
        kReadCommands)
        << "the READ did not go through";
    EXPECT_EQ(SnapshotPaths(), snapshots);
    dialog.Click(idc::kExit);
    DWORD code = 1;
    ASSERT_TRUE(dialog.WaitExit(10000ms, &code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace zn84
