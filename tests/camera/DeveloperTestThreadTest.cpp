#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "CameraFixture.h"
#include "camera/DeveloperTestThread.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"

using namespace cameratest;

namespace {

constexpr int32_t kSimulatorProtocol = 7;

class DeveloperTestThreadTest : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        MakeCamera(kSimulatorProtocol);
    }
    void TearDown() override {
        DeveloperTestThread::StopTests(nullptr);
        CameraFixture::TearDown();
    }

    ZRN_Status Run(uint32_t id) { return m_camera->RunDeveloperTest(id); }
    bool Logged(const std::wstring& line) {
        return WaitUntil([&] {
            const std::vector<std::wstring> lines = Lines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    std::vector<std::wstring> Lines() { return m_log.Texts(); }
    // The lines of one test thread, from its start line to its exit line.
    std::vector<std::pair<int, std::wstring>> LinesOf(const std::wstring& name) {
        std::vector<std::pair<int, std::wstring>> out;
        bool in = false;
        const std::vector<std::wstring> all = m_log.Texts();
        for (const std::wstring& line : all) {
            if (line == L"===== Starting " + name + L" =====") in = true;
            if (in) out.emplace_back(CategoryOf(line), line);
            if (line == L"===== Exiting " + name + L" =====") break;
        }
        return out;
    }
    int CategoryOf(const std::wstring& line) {
        for (int category : {ZRN_LOG_INFO, ZRN_LOG_ERROR, ZRN_LOG_ABORT}) {
            const std::vector<std::wstring> in = m_log.Texts(category);
            if (std::find(in.begin(), in.end(), line) != in.end()) return category;
        }
        return -1;
    }
    // The sequence number in the name that the latest start line of test id shows.
    int LastSequence(uint32_t id) {
        const std::wstring tail = L"  TEST_" + std::to_wstring(id) + L" =====";
        int sequence = -1;
        for (const std::wstring& line : Lines()) {
            const std::wstring head = L"===== Starting TestThread_";
            if (line.rfind(head, 0) == 0 && line.size() > tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                sequence = std::stoi(line.substr(head.size()));
        }
        return sequence;
    }

    LogCapture m_log;
};

TEST_F(DeveloperTestThreadTest, IdZeroWithNothingRunningHasNothingToCleanUp) {
    EXPECT_EQ(ZRN_STATUS_OK, Run(0));
    EXPECT_EQ(1u, m_log.Count(L"No Tests are running so nothing to clean up."));
}

TEST_F(DeveloperTestThreadTest, UnknownIdsOnlyLogStartNotFoundAndExit) {
    for (uint32_t id : {99u, 1000u}) {
        m_log.Clear();
        ASSERT_EQ(ZRN_STATUS_OK, Run(id));
        ASSERT_TRUE(Logged(L"No test " + std::to_wstring(id) + L" found."));
        const int sequence = LastSequence(id);
        ASSERT_GT(sequence, 0);
        const std::wstring name = L"TestThread_" + std::to_wstring(sequence) + L"  TEST_" + std::to_wstring(id);
        ASSERT_TRUE(Logged(L"===== Exiting " + name + L" ====="));
        const std::vector<std::pair<int, std::wstring>> expected = {
            {ZRN_LOG_INFO, L"===== Starting " + name + L" ====="},
            {ZRN_LOG_ABORT, L"No test " + std::to_wstring(id) + L" found."},
            {ZRN_LOG_INFO, L"===== Exiting " + name + L" ====="}};
        EXPECT_EQ(expected, LinesOf(name));
    }
}

TEST_F(DeveloperTestThreadTest, TwoLaunchesGetConsecutiveNamesAndIdZeroStopsBoth) {
    ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    ASSERT_TRUE(WaitUntil([&] { return LastSequence(300) > 0; }));
    const int first = LastSequence(300);
    ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    ASSERT_TRUE(WaitUntil([&] { return LastSequence(300) == first + 1; }));
    EXPECT_EQ(2, DeveloperTestThread::CountTests());

    EXPECT_EQ(ZRN_STATUS_OK, Run(0));
    EXPECT_EQ(1u, m_log.Count(L"SetRequestToStop for 2 Tests."));
    EXPECT_EQ(0u, m_log.Count(L"No Tests are running"));
    // The stopped tests end at their wait; this call or a later one removes them.
    for (int sequence : {first, first + 1})
        ASSERT_TRUE(Logged(L"===== Exiting TestThread_" + std::to_wstring(sequence) + L"  TEST_300 ====="));
    EXPECT_EQ(ZRN_STATUS_OK, Run(1));
    int deleted = 0;
    for (const std::wstring& line : Lines())
        if (line.rfind(L"Deleted ", 0) == 0) deleted += std::stoi(line.substr(8));
    EXPECT_EQ(2, deleted);
    EXPECT_EQ(1, DeveloperTestThread::CountTests());  // test 1 itself
}

TEST_F(DeveloperTestThreadTest, EleventhTestIsRefusedWhileTenAreInTheTable) {
    for (int i = 0; i < DeveloperTestThread::DIM_TEST; ++i) ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, Run(464));
    const std::vector<std::wstring> errors = m_log.Texts(ZRN_LOG_ERROR);
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), L"Exceed DeveloperTestThread::DIM_TEST."));
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), L"Not going to run test 464!!!"));
    EXPECT_EQ(DeveloperTestThread::DIM_TEST, DeveloperTestThread::CountTests());
}

TEST_F(DeveloperTestThreadTest, IdFiveStopsEveryTestThenFindsNoTest) {
    ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    ASSERT_EQ(ZRN_STATUS_OK, Run(5));
    EXPECT_EQ(1u, m_log.Count(L"SetRequestToStop for 1 Tests."));
    EXPECT_EQ(1u, m_log.Count(L"Deleted 1 Tests."));
    ASSERT_TRUE(WaitUntil([&] { return LastSequence(5) > 0; }));
    const int sequence = LastSequence(5);
    const std::wstring name = L"TestThread_" + std::to_wstring(sequence) + L"  TEST_5";
    ASSERT_TRUE(Logged(L"===== Exiting " + name + L" ====="));
    const std::vector<std::pair<int, std::wstring>> expected = {
        {ZRN_LOG_INFO, L"===== Starting " + name + L" ====="},
        {ZRN_LOG_ABORT, L"No test 5 found."},
        {ZRN_LOG_INFO, L"===== Exiting " + name + L" ====="}};
    EXPECT_EQ(expected, LinesOf(name));
}

TEST_F(DeveloperTestThreadTest, NotesLogTheirLinesWithTheirCategories) {
    ASSERT_EQ(ZRN_STATUS_OK, Run(10));
    ASSERT_TRUE(WaitUntil([&] { return LastSequence(10) > 0; }));
    const int sequence = LastSequence(10);
    const std::wstring name = L"TestThread_" + std::to_wstring(sequence) + L"  TEST_10";
    ASSERT_TRUE(Logged(L"===== Exiting " + name + L" ====="));
    std::vector<std::pair<int, std::wstring>> lines = LinesOf(name);
    ASSERT_EQ(67u, lines.size());
    lines = std::vector<std::pair<int, std::wstring>>(lines.begin() + 1, lines.end() - 1);
    std::vector<size_t> errorLines;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].first == ZRN_LOG_ERROR) errorLines.push_back(i + 1);
    EXPECT_EQ((std::vector<size_t>{16, 19, 22, 25, 28, 42, 47}), errorLines);
    EXPECT_EQ(L"===== Connnect Error for Cohu protocol=====", lines[3].second);
    EXPECT_EQ(L"This test sets up 16 sectors with 50% gaps.", lines[23].second);
    EXPECT_EQ(L"This test programs Tour 1, Tour 2 and Tour 3 using  preset 1 through 9", lines[48].second);
    EXPECT_EQ(L"This test reads the temperature/pressure log from the analog Corvane and displays it in the quorrel log",
              lines[64].second);
}

TEST_F(DeveloperTestThreadTest, RemovingTheCameraStopsAndJoinsItsTestFirst) {
    ZRN_Clock::SetScale(100);
    ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    ASSERT_TRUE(Logged(L"This test Creates and runs a bunch of Presets"));
    m_camera.reset();
    ZRN_Clock::Reset();
    EXPECT_EQ(0, DeveloperTestThread::CountTests());
    EXPECT_EQ(1u, m_log.Count(L"===== Exiting TestThread_"));
}

}  // namespace

namespace {

// The motion tests, reading what the camera sent through the recording codec.
class DeveloperMotionTest : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        OpenCamera();
        ZRN_Clock::SetScale(1000);
    }
    void TearDown() override {
        DeveloperTestThread::StopTests(nullptr);
        ZRN_Clock::Reset();
        CameraFixture::TearDown();
    }
    LogCapture m_log;
};

TEST_F(DeveloperMotionTest, PresetsAreStoredWithTheirNamesThenCycled) {
    ASSERT_EQ(ZRN_STATUS_OK, m_camera->RunDeveloperTest(300));
    ASSERT_TRUE(WaitUntil([] { return CountSent(ZRN_MESSID_PRESET_GOTO) >= 2; }));
    const std::vector<std::wstring> names = {L"5/5  First", L"10/10  2", L"30/30  3", L"50/50  4",
                                             L"40/21  5",   L"90/22   6", L"120/23  7"};
    const std::vector<Sent> named = SentWithId(ZRN_MESSID_PRESET_NAME_SET);
    ASSERT_EQ(names.size(), named.size());
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_FALSE(named[i].args.empty());
        EXPECT_EQ(i, named[i].args[0]);
        ASSERT_FALSE(named[i].texts.empty());
        EXPECT_EQ(names[i], named[i].texts[0]);
    }
    const std::vector<Sent> gotos = SentWithId(ZRN_MESSID_PRESET_GOTO);
    EXPECT_EQ(0u, gotos[0].args.at(0));
    EXPECT_EQ(1u, gotos[1].args.at(0));
    EXPECT_EQ(ZRN_STATUS_OK, m_camera->RunDeveloperTest(0));
    EXPECT_EQ(1u, m_log.Count(L"SetRequestToStop for 1 Tests."));
}

}  // namespace
