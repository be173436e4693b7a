// The CSV data log: its name, header and rows, a new file every 36,000 rows,
// and what happens when the file system lets it down. Most of it exists only
// in a build with the log switched on; the rest proves that the standard
// build writes nothing.
#include "monitor/data_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "link/comm_port.h"
#include "link/frame.h"
#include "monitor/monitor_poll.h"
#include "platform/clock.h"
#include "platform/process_signals.h"
#include "res/dialog_template.h"
#include "tests/monitor/monitor_fakes.h"
#include "tests/monitor/monitor_samples.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recorded_messages.h"

namespace zn84 {
namespace {

#define SKIP_UNLESS_LOGGING() \
    if (g_cLogSwitch != '1') GTEST_SKIP() << "data log not built in (ZN84_DATA_LOG)"

// Written out here rather than taken from the code: the file format is what a
// spreadsheet on the other end depends on.
const std::string kHeader =
    "DATE,TIME,Number,Number,PC TIME(ms),Atmospheric pressure(hPa),Fuel pressure(kPa),"
    "Power supply voltage(V),3.3V voltage(mV),5V voltage(mV),12V voltage(mV),"
    "Head temperature(\x81\x8B"
    "C),Throttle signal input(%),Throttle signal output(%),Trim signal Width(us),"
    "Rotation speed(rpm),Fuel consumption(ml),Operating time(h:m:s),Current1(A),Current2(A),"
    "Generated electricity(W),Power consumption(W),Total operating time(h:m:s),"
    "Total fuel consumption(ml),\r\n";

constexpr std::size_t kPrefixLength = 47;  // "YYYYMMDD,hhmmssmmm,rrrrr,cccccccccc,tttttttttt,"

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));  // what follows the last CR LF
    return lines;
}

platform::LocalTime LocalAt(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

// Caps the size any file of this process may grow to, as a full disk would:
// a write that crosses the cap is cut short and the next one fails (EFBIG
// instead of the signal that would end the process).
class FileSizeCap {
  public:
    explicit FileSizeCap(rlim_t bytes) {
        // What the tool does at start-up, so that the write fails instead.
        platform::SetUpProcessSignals();
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit cap = previous_;
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() { setrlimit(RLIMIT_FSIZE, &previous_); }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

  private:
    rlimit previous_{};
};

class DataLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ResetMonitorState(logs.Path());
        test::SetDisabled(dlg, {idc::kOpen});
        test::SetChecked(dlg, {idc::kCurrent1, idc::kCurrent2});
    }
    void TearDown() override {
        pty.WaitScript();
        CloseCommPort();
        test::ResetMonitorState("");
    }

    // One sample through the monitor: the send tick, the reply, the receive
    // tick.
    void Sample(std::string_view reply) {
        OnMonitorTick(dlg, timer);
        pty.ReadFor(30, 500);
        pty.Write(BuildFrame(reply));
        OnMonitorTick(dlg, timer);
    }

    std::string OnlyFile() {
        const auto files = logs.Names();
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string() : logs.Read(files.front());
    }

    test::MonitorTempDir logs;
    test::PtyPair pty;
    test::RecordedMessages messages;
    test::FakeMonitorDialog dlg;
    test::FakeMonitorTimer timer;
};

TEST_F(DataLogTest, NamesHeaderAndRowPrefix) {
    EXPECT_EQ(kLogHeader, kHeader);
    EXPECT_EQ(kHeader.size(), 438u);

    const platform::LocalTime t{2024, 1, 31, 23, 59, 59, 123};
    EXPECT_EQ(LogRowPrefix(t, 0, 0, 1234567), "20240131,235959123,00000,         0,   1234567,");
    EXPECT_EQ(LogRowPrefix({2025, 12, 1, 0, 0, 0, 7}, 35999, 4294967295u, 4294967295u),
              "20251201,000000007,35999,4294967295,4294967295,");
    EXPECT_EQ(LogRowPrefix(t, 0, 0, 1234567).size(), kPrefixLength);

    EXPECT_EQ(LogFileName(t, 0), "log_20240131235959.CSV");
    EXPECT_EQ(LogFileName({2024, 2, 3, 4, 5, 6, 999}, 0), "log_20240203040506.CSV");
    EXPECT_EQ(LogFileName(t, 1), "log_20240131235959_1.CSV");
    EXPECT_EQ(LogFileName(t, 12), "log_20240131235959_12.CSV");
}

TEST_F(DataLogTest, StartWritesTheHeaderAndStopTheEndByte) {
    SKIP_UNLESS_LOGGING();
    OnMonitorButton(dlg, timer);
    ASSERT_NE(g_hLogFile, platform::kInvalidFile);
    EXPECT_EQ(OnlyFile(), kHeader);  // already on disk, not held back
    OnMonitorButton(dlg, timer);
    EXPECT_EQ(g_hLogFile, platform::kInvalidFile);
    const std::string file = OnlyFile();
    EXPECT_EQ(file.size(), 439u);
    EXPECT_EQ(file, kHeader + '\0');
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(DataLogTest, WithoutAFolderTheLogGoesBesideTheExecutable) {
    SKIP_UNLESS_LOGGING();
    const std::string exeFolder = platform::ExecutableFolder();
    const auto before = test::MonitorTempDir::ListNames(exeFolder);
    SetDataLogFolder("");
    CreateDataLog();
    CloseDataLog();
    std::vector<std::string> added;
    for (const std::string& name : test::MonitorTempDir::ListNames(exeFolder)) {
        if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    }
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].rfind("log_", 0), 0u);
    EXPECT_EQ(added[0].substr(added[0].size() - 4), ".CSV");
    ::unlink((exeFolder + added[0]).c_str());
}

// Rows through the monitor: a short reply is shown but not logged (its zeros
// were never measured), one that fails its check byte is logged like any other.
TEST_F(DataLogTest, EachCompleteSampleAddsOneRow) {
    SKIP_UNLESS_LOGGING();
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    OnMonitorButton(dlg, timer);
    const std::uint32_t clockBefore = platform::MilliClock();
    Sample(test::kWorkedReply);
    Sample("M 03F5 00FA");
    EXPECT_EQ(g_nSampleCount, 1u);
    Sample(test::WithoutBlanks(test::kWorkedReply));
    const std::uint32_t clockAfter = platform::MilliClock();
    OnMonitorButton(dlg, timer);
    EXPECT_TRUE(messages.texts.empty());

    const std::string file = OnlyFile();
    ASSERT_EQ(file.substr(0, kHeader.size()), kHeader);
    const auto lines = Lines(file.substr(kHeader.size()));
    ASSERT_EQ(lines.size(), 3u);  // two rows and the end byte
    EXPECT_EQ(lines[2], std::string(1, '\0'));
    for (int row = 0; row < 2; ++row) {
        const std::string& line = lines[static_cast<std::size_t>(row)];
        SCOPED_TRACE(line);
        ASSERT_EQ(line.size(), kPrefixLength + test::kWorkedValues.size());
        EXPECT_EQ(line.substr(18, 18), "," + std::string("0000") + std::to_string(row) +
                                           ",         " + std::to_string(row) + ",");
        EXPECT_EQ(line.substr(kPrefixLength), test::kWorkedValues);
        const auto ms = static_cast<std::uint32_t>(std::stoul(line.substr(36, 10)));
        EXPECT_LE(ms - clockBefore, clockAfter - clockBefore);
        EXPECT_EQ(line[8], ',');
    }
}

// The renewal after 36,000 rows lands in the same second as the file it
// replaces, so it also shows that a name in use is never emptied.
TEST_F(DataLogTest, After36000RowsANewFileCarriesOnTheCount) {
    SKIP_UNLESS_LOGGING();
    CreateDataLog();
    for (int i = 0; i < 36001; ++i) WriteDataLogRow("1,");
    EXPECT_EQ(g_nSampleCount, 36001u);
    EXPECT_EQ(g_nLogRow, 1);
    CloseDataLog();
    EXPECT_TRUE(messages.texts.empty());

    const auto files = logs.Names();
    ASSERT_EQ(files.size(), 2u);
    const std::string first = logs.Read(files[0]);
    const std::string second = logs.Read(files[1]);
    const auto firstLines = Lines(first.substr(kHeader.size()));
    const auto secondLines = Lines(second.substr(kHeader.size()));
    EXPECT_EQ(first.substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(second.substr(0, kHeader.size()), kHeader);
    ASSERT_EQ(firstLines.size(), 36001u);
    ASSERT_EQ(secondLines.size(), 2u);
    EXPECT_EQ(firstLines[0].substr(18, 18), ",00000,         0,");
    EXPECT_EQ(firstLines[35999].substr(18, 18), ",35999,     35999,");
    EXPECT_EQ(firstLines[36000], std::string(1, '\0'));
    EXPECT_EQ(secondLines[0].substr(18, 18), ",00000,     36000,");
    EXPECT_EQ(secondLines[0].substr(kPrefixLength), "1,");
    EXPECT_EQ(secondLines[1], std::string(1, '\0'));
}

TEST_F(DataLogTest, StartInTheSameSecondKeepsTheEarlierFile) {
    SKIP_UNLESS_LOGGING();
    // Files in the way under this second's name and the next one's.
    const std::time_t now = std::time(nullptr);
    const std::string taken[] = {LogFileName(LocalAt(now), 0), LogFileName(LocalAt(now + 1), 0)};
    for (const std::string& name : taken) logs.Write(name, "earlier");

    OnMonitorButton(dlg, timer);
    OnMonitorButton(dlg, timer);
    OnMonitorButton(dlg, timer);
    OnMonitorButton(dlg, timer);
    EXPECT_TRUE(messages.texts.empty());

    for (const std::string& name : taken) EXPECT_EQ(logs.Read(name), "earlier") << name;
    const auto files = logs.Names();
    ASSERT_EQ(files.size(), 4u);
    for (const std::string& name : files) {
        if (name == taken[0] || name == taken[1]) continue;
        EXPECT_EQ(logs.Read(name), kHeader + '\0') << name;
    }
}

TEST_F(DataLogTest, UncreatableFileIsReportedAndMonitoringGoesOn) {
    SKIP_UNLESS_LOGGING();
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    SetDataLogFolder(logs.Path() + "/missing");
    OnMonitorButton(dlg, timer);
    // The first line as ever, then the file and the system's reason.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0].rfind("Create File Error\n" + logs.Path() + "/missing/log_", 0), 0u)
        << messages.texts[0];
    EXPECT_NE(messages.texts[0].find(".CSV: No such file or directory."), std::string::npos)
        << messages.texts[0];
    EXPECT_TRUE(g_bMonitoring);
    EXPECT_NE(timer.running, 0u);
    EXPECT_EQ(g_hLogFile, platform::kInvalidFile);
    Sample(test::kWorkedReply);
    EXPECT_EQ(dlg.text[idc::kTotalFuel], "     987654");
    EXPECT_EQ(messages.texts.size(), 1u) << "no new attempt before the next Start";
    EXPECT_TRUE(logs.Names().empty());
}

// A full disk mid-row: the torn row is taken back, the user hears once, the
// log is closed, and the monitor carries on. Cut at a row's first byte, in
// its middle and at its last byte, and exactly at its start.
TEST_F(DataLogTest, FullDiskClosesTheLogOnWholeRows) {
    SKIP_UNLESS_LOGGING();
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    const std::size_t rowSize = kPrefixLength + test::kWorkedValues.size() + 2;
    for (const std::size_t cut : {std::size_t{1}, rowSize / 2, rowSize - 1, std::size_t{0}}) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes of the row");
        for (const std::string& name : logs.Names()) ::unlink((logs.Path() + "/" + name).c_str());
        messages.texts.clear();
        OnMonitorButton(dlg, timer);
        Sample(test::kWorkedReply);
        Sample(test::kWorkedReply);
        const std::string whole = OnlyFile();
        ASSERT_EQ(whole.size(), kHeader.size() + 2 * rowSize);
        {
            FileSizeCap cap(whole.size() + cut);
            Sample(test::kWorkedReply);
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0].rfind("Data log write error", 0), 0u) << messages.texts[0];
            EXPECT_EQ(g_hLogFile, platform::kInvalidFile);
            EXPECT_EQ(g_nSampleCount, 2u) << "the lost row is not counted";
            EXPECT_EQ(g_nLogRow, 2);
            Sample(test::WithoutBlanks(test::kWorkedReply));
        }
        EXPECT_EQ(messages.texts.size(), 1u) << "told once";
        EXPECT_TRUE(g_bMonitoring);
        EXPECT_NE(timer.running, 0u);
        EXPECT_EQ(dlg.text[idc::kMonitor], "Mon Stop");

        const std::string file = OnlyFile();
        if (cut == 0) {
            // Not one byte more fits, the end byte neither; what is there is
            // still whole rows.
            EXPECT_TRUE(file == whole || file == whole + '\0');
        } else {
            EXPECT_EQ(file, whole + '\0');
        }
        OnMonitorButton(dlg, timer);
        EXPECT_EQ(OnlyFile(), file) << "Stop finds no log to close";
    }
}

// Rows go to the system as they are written: a process killed outright
// leaves every row it wrote in the file.
TEST_F(DataLogTest, KilledProcessKeepsEveryRowWritten) {
    SKIP_UNLESS_LOGGING();
    constexpr int kRows = 200;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        CreateDataLog();
        for (int i = 0; i < kRows; ++i) WriteDataLogRow(test::kWorkedValues);
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    const std::string file = OnlyFile();
    ASSERT_EQ(file.substr(0, kHeader.size()), kHeader);
    const auto lines = Lines(file.substr(kHeader.size()));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRows));  // and no end byte
    EXPECT_EQ(lines.back().substr(18, 18), ",00199,       199,");
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
}

// The standard build: no file, no message, whatever the monitor does.
TEST_F(DataLogTest, SwitchedOffWritesNothing) {
    if (g_cLogSwitch == '1') GTEST_SKIP() << "data log built in";
    const std::string exeFolder = platform::ExecutableFolder();
    const auto before = test::MonitorTempDir::ListNames(exeFolder);
    ASSERT_TRUE(OpenCommPort(pty.SlavePath()));
    for (const std::string& folder : {std::string(), logs.Path()}) {
        SetDataLogFolder(folder);
        OnMonitorButton(dlg, timer);
        EXPECT_EQ(g_hLogFile, platform::kInvalidFile);
        Sample(test::kWorkedReply);
        Sample(test::kWorkedReply);
        EXPECT_EQ(dlg.text[idc::kTotalFuel], "     987654");
        WriteDataLogRow(test::kWorkedValues);
        OnMonitorButton(dlg, timer);
        CreateDataLog();
        CloseDataLog();
        EXPECT_EQ(g_hLogFile, platform::kInvalidFile);
    }
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(logs.Names().empty());
    EXPECT_EQ(test::MonitorTempDir::ListNames(exeFolder), before);
}

}  // namespace
}  // namespace zn84
