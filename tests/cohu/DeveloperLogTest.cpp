#include <gtest/gtest.h>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>
#include "CohuCameraHarness.h"
#include "camera/DeveloperTestThread.h"
#include "core/LogSite.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using namespace cohutest;

namespace {

// The temperature/pressure log tests on a camera of protocol 6, linked over a pty pair to a far
// Cohu camera that keeps a log and a clock.
class DeveloperLogPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_temp.Path().empty());
        ASSERT_TRUE(m_pair.Start());
        ASSERT_TRUE(m_linked.LinkSerial(m_far, m_pair.B(), m_pair.WideA()));
        m_linked.MarkOpened();
        m_far.ClearReadings();
    }
    void TearDown() override { DeveloperTestThread::StopTests(nullptr); }

    // Runs test id to its end: the status it ended with, as its dispatch site logged it.
    ZRN_Status RunToEnd(uint32_t id) {
        m_log.Clear();
        EXPECT_EQ(ZRN_STATUS_OK, m_linked.Camera().RunDeveloperTest(id));
        const std::wstring tail = L"  TEST_" + std::to_wstring(id) + L" =====";
        const bool ended = WaitFor([&] {
            for (const std::wstring& line : m_log.Texts(ZRN_LOG_INFO))
                if (line.rfind(L"===== Exiting TestThread_", 0) == 0 && line.size() > tail.size() &&
                    line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                    return true;
            return false;
        });
        EXPECT_TRUE(ended) << id;
        for (const std::wstring& line : m_log.Texts(ZRN_LOG_ABORT)) {
            const size_t at = line.find(L" at DeveloperTestThread.cpp(");
            if (at == std::wstring::npos) continue;
            for (ZRN_Status st : {ZRN_STATUS_OPERATION_FAILED, ZRN_STATUS_TIME_OUT, ZRN_STATUS_SHUTTING_DOWN})
                if (line.substr(0, at) == GetStatusName(st)) return st;
            return ZRN_STATUS_INTERNAL_ERROR;
        }
        return ZRN_STATUS_OK;
    }
    static bool WaitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 2000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }
    // The test's own lines (category 0): without its start and exit lines and the line of the
    // launch that removed the test before it.
    std::vector<std::wstring> Info() {
        std::vector<std::wstring> out;
        for (const std::wstring& line : m_log.Texts(ZRN_LOG_INFO))
            if (line.rfind(L"===== ", 0) != 0 && line.rfind(L"Deleted ", 0) != 0) out.push_back(line);
        return out;
    }
    // A log left by an earlier run.
    void WriteOldLog() {
        std::filesystem::create_directories(m_temp.Path() + "/ZOV");
        TempFolder::WriteAll(LogFile(), "1, from an older run\n");
        ASSERT_EQ("1, from an older run\n", TempFolder::ReadAll(LogFile()));
    }
    bool HasLine(int category, const std::wstring& text) {
        for (const std::wstring& line : m_log.Texts(category))
            if (line == text) return true;
        return false;
    }
    std::wstring LogFile() const { return m_temp.WidePath() + L"/ZOV/TemperaturePressure.csv"; }

    TempFolder m_temp;
    ScopedEnv m_data{"XDG_DATA_HOME", m_temp.Path().c_str()};
    LogCapture m_log;
    SocatPtyPair m_pair;
    FarCamera m_far;
    LinkedCamera m_linked;
};

const std::wstring kDashes(79, L'-');

TEST_F(DeveloperLogPeer, LogOnClockReadAndClockSetSendTheirCommands) {
    // 14:05 on 3 February 2014, local time.
    std::tm local{};
    local.tm_year = 2014 - 1900;
    local.tm_mon = 1;
    local.tm_mday = 3;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_isdst = -1;
    ZRN_Clock::SetWallClock(static_cast<int64_t>(std::mktime(&local)));

    const struct {
        uint32_t id;
        const char* command;
    } cases[] = {{900, "mL1"}, {901, "mRTS"}, {902, "mRTs140503022014"}, {904, nullptr}};
    for (const auto& c : cases) {
        m_far.ClearReadings();
        EXPECT_EQ(ZRN_STATUS_OK, RunToEnd(c.id)) << c.id;
        const std::vector<std::string> sent = m_far.Commands();
        EXPECT_EQ(c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{}, sent) << c.id;
        EXPECT_TRUE(Info().empty()) << c.id;  // the replies are not logged
    }
    EXPECT_TRUE(m_far.LogOn());
    EXPECT_EQ("140503022014", m_far.RealTimeClock());
}

TEST_F(DeveloperLogPeer, ReadingTheLogWritesOneLinePerEntryUntilTheEndMarker) {
    WriteOldLog();
    m_far.SetTemperatureLog({"031214052318", "031214102319", "031214152420"});
    EXPECT_EQ(ZRN_STATUS_OK, RunToEnd(903));
    EXPECT_EQ((std::vector<std::string>{"mLSd", "mL3", "mL3", "mL3"}), m_far.Commands());
    EXPECT_EQ((std::vector<std::wstring>{L"Reading temperature/pressure log", kDashes,
                                         L"Writing temperature/pressure log to file '" + LogFile() + L"'",
                                         L"Entry 1 - 031214052318", L"Entry 2 - 031214102319",
                                         L"Entry 3 - 031214152420", L"End of temperature/pressure log", kDashes}),
              Info());
    EXPECT_EQ("1, 031214052318\n2, 031214102319\n3, 031214152420\n", TempFolder::ReadAll(LogFile()));
}

// A disk that takes no more (a file size limit on this process: a write past it fails as on a full
// disk) than the last log: the entries are still read and logged, the last log stays as it was with
// nothing beside it, and the log says why it was not replaced.
TEST_F(DeveloperLogPeer, ALogTheDiskDoesNotTakeStillLetsTheEntriesBeReadAndKeepsTheLastLog) {
    WriteOldLog();
    m_far.SetTemperatureLog({"031214052318", "031214102319", "031214152420"});
    {
        FileSizeLimit full(30);  // more than the last log, less than the new one
        ASSERT_TRUE(full.IsSet());
        EXPECT_EQ(ZRN_STATUS_OK, RunToEnd(903));
    }
    EXPECT_TRUE(HasLine(ZRN_LOG_INFO, L"Entry 3 - 031214152420"));
    EXPECT_TRUE(HasLine(ZRN_LOG_INFO, L"End of temperature/pressure log"));
    EXPECT_TRUE(HasLine(ZRN_LOG_ERROR, L"Failed to write '" + LogFile() + L"' (File too large)"));
    EXPECT_TRUE(HasLine(ZRN_LOG_ERROR,
                        L"Failed to replace temperature/pressure log file '" + LogFile() + L"'; the last log is kept"));
    EXPECT_EQ("1, from an older run\n", TempFolder::ReadAll(LogFile()));
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(m_temp.Path() + "/ZOV"))
        files.push_back(file.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"TemperaturePressure.csv"}, files);
}

TEST_F(DeveloperLogPeer, AnEmptyLogWritesNothing) {
    WriteOldLog();
    EXPECT_EQ(ZRN_STATUS_OK, RunToEnd(903));
    EXPECT_EQ((std::vector<std::string>{"mLSd"}), m_far.Commands());
    const std::vector<std::wstring> info = Info();
    ASSERT_EQ(5u, info.size());
    EXPECT_EQ(L"Temperature/pressure log is empty", info[3]);
    EXPECT_EQ(kDashes, info[4]);
    EXPECT_EQ("", TempFolder::ReadAll(LogFile()));
}

TEST_F(DeveloperLogPeer, ASilentDeviceEndsTheReadWithATimeOutAndKeepsTheLastLog) {
    ZRN_Clock::SetScale(10);
    WriteOldLog();
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, RunToEnd(903));
    // The wait logged the time-out at its own site before the test ended.
    bool waitLine = false;
    for (const std::wstring& line : m_log.Texts(ZRN_LOG_ABORT))
        waitLine = waitLine || line.rfind(std::wstring(GetStatusName(ZRN_STATUS_TIME_OUT)) + L" at DeveloperTestThreadLog.cpp(", 0) == 0;
    EXPECT_TRUE(waitLine);
    EXPECT_EQ("1, from an older run\n", TempFolder::ReadAll(LogFile()));
    EXPECT_FALSE(std::filesystem::exists(ZRN_WideToUtf8(LogFile()) + ".new"));
}

TEST_F(DeveloperLogPeer, ACameraOnTheMakersProtocolIsRefusedWithoutSending) {
    m_linked.Camera().SetProtocol(0);
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, RunToEnd(900));
    EXPECT_TRUE(HasLine(ZRN_LOG_ERROR, L"The camera temperature/pressure log can only be read using the cohu protocol"));
    EXPECT_TRUE(m_far.Commands().empty());
}

}  // namespace
