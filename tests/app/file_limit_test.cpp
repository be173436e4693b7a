// The data log under a file-size limit (ulimit -f). The write that crosses
// the limit must fail like a full disk: one message, the file ending on a
// whole row, monitoring going on. Left to its default, SIGXFSZ would kill
// the tool mid-row instead, so the tool runs its real start-up here, in a
// child process that has the limit; nothing in the test touches the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "link/app_message.h"
#include "monitor/data_log.h"
#include "monitor/monitor_poll.h"
#include "tests/app/run_tool.h"
#include "tests/support/running_sim.h"
#include "tests/support/temp_folder.h"

namespace zn84 {
namespace {

namespace fs = std::filesystem;

// Room for the header and about two and a half rows: the third row is cut
// by the limit part way through.
const rlim_t kFileLimit = kLogHeader.size() + 500;

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, std::size_t(n));
    return bytes;
}

void Report(int fd, const std::string& line) {
    const std::string text = line + "\n";
    (void)!write(fd, text.data(), text.size());
}

void Click(QtDialogView& dlg, int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))) button->click();
}

// The child: the tool on the simulator's line under the limit, monitoring
// until the log has failed and for three samples after. What it saw goes
// to `report` as lines; its exit status is the tool's.
[[noreturn]] void RunToolUnderLimit(int start, int report, const fs::path& logs) {
    const std::string device = ReadAll(start);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kFileLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    SetDataLogFolder(logs.string());

    const int status = test::RunTool({"zn84-duze", "--port", device}, [&](QtDialogView& dlg) {
        SetAppMessageHandler(
            [&](std::string_view text) { Report(report, "message " + std::string(text)); });
        Click(dlg, idc::kOpen);
        Click(dlg, idc::kMonitor);
        const bool failed = QTest::qWaitFor(
            [] { return g_nSampleCount > 0 && g_hLogFile == platform::kInvalidFile; }, 20000);
        Report(report, failed ? "log closed" : "log never closed");
        int changes = 0;
        QString shown = dlg.GetDlgItemText(idc::kMonitorText);
        const bool wentOn = QTest::qWaitFor(
            [&] {
                const QString now = dlg.GetDlgItemText(idc::kMonitorText);
                if (now != shown) ++changes;
                shown = now;
                return changes >= 3;
            },
            10000);
        if (wentOn && g_bMonitoring) Report(report, "monitoring went on");
    });
    // _exit runs no destructors: the settings folder goes by hand.
    std::error_code ignored;
    std::filesystem::remove_all(test::SettingsFolder(), ignored);
    _exit(status);
}

TEST(FileSizeLimit, LogWriteOverTheLimitFailsLikeAFullDisk) {
    if (g_cLogSwitch != '1') GTEST_SKIP() << "data log not built in (ZN84_DATA_LOG)";
    // A folder of the test's own for the log, gone afterwards whatever failed.
    const test::TempFolder folder("zn84-limit");
    const fs::path logs = folder.Path();

    int start[2];
    int report[2];
    ASSERT_EQ(pipe2(start, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    // Forked before the simulator's thread exists, so the child starts as a
    // program does: one thread.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(start[1]);
        close(report[0]);
        RunToolUnderLimit(start[0], report[1], logs);
    }
    close(start[0]);
    close(report[1]);
    std::vector<std::string> lines;
    {
        test::RunningSim sim;
        (void)!write(start[1], sim.Device().data(), sim.Device().size());
        close(start[1]);
        const std::string said = ReadAll(report[0]);  // until the child ends
        close(report[0]);
        for (std::size_t from = 0; from < said.size();) {
            const std::size_t end = said.find('\n', from);
            lines.push_back(said.substr(from, end - from));
            from = end + 1;
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_FALSE(WIFSIGNALED(status)) << "the tool was killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> expected = {
        "message Data log write error: the log file has been closed. Monitoring goes on "
        "without it.",
        "log closed",
        "monitoring went on",
    };
    EXPECT_EQ(lines, expected);

    std::vector<fs::path> files(fs::directory_iterator(logs), fs::directory_iterator{});
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0], std::ios::binary);
    std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_LE(csv.size(), kFileLimit);
    // The end byte goes in only if the limit leaves room for it.
    if (!csv.empty() && csv.back() == '\0') csv.pop_back();
    ASSERT_GT(csv.size(), kLogHeader.size());
    EXPECT_EQ(csv.substr(0, kLogHeader.size()), kLogHeader);
    ASSERT_EQ(csv.substr(csv.size() - 2), "\r\n");
    // Whole rows: each has as many fields as the header names.
    const auto fields = std::count(kLogHeader.begin(), kLogHeader.end(), ',');
    std::size_t rowBytes = 0;
    for (std::size_t from = kLogHeader.size(); from < csv.size();) {
        const std::size_t end = csv.find("\r\n", from);
        const std::string row = csv.substr(from, end - from);
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), fields) << row;
        rowBytes = row.size() + 2;
        from = end + 2;
    }
    // And no whole row was lost: one more would not have fitted.
    EXPECT_GT(csv.size() + rowBytes, kFileLimit);
}

}  // namespace
}  // namespace zn84
