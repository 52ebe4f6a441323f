/*
 * Runs numbered developer tests on a camera and judges them from outside, by the log lines their
 * threads write and the messages the recording codec has seen. A launch starts a thread of its
 * own, so the checks first wait for its start or exit line, then cut that thread's stretch out of
 * the common log by the name with the sequence number. Tests that would run on are ended with id 0
 * or by a hook on the answer to a message. The thread table, the clock's scale and the recorder
 * are shared by all tests and are therefore reset between them.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>
#include "CameraFixture.h"
#include "camera/DeveloperTestThread.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"

using namespace cameratest;

namespace {

constexpr int32_t kSimulatorProtocol = 7;

// The log of developer tests: lines of one test thread, names and how a test ended.
class DeveloperFixture : public CameraFixture {
protected:
    void TearDown() override {
        // The order matters. The answer hook holds a plain pointer to the camera and may launch id
        // 0, so it goes first; the threads are stopped next, while the camera they work on still
        // exists, and the base class tidies up last. It also runs after a failed assertion, when
        // tests may still be running.
        Recorder::Get().SetAnswer(nullptr);
        DeveloperTestThread::StopTests(nullptr);
        ZRN_Clock::Reset();
        CameraFixture::TearDown();
    }

    ZRN_Status Run(uint32_t id) { return m_camera->RunDeveloperTest(id); }
    // Waits for a whole line, not a part of one, because the line comes from another thread and
    // may not be there yet when the launch returns.
    bool Logged(const std::wstring& line) {
        return WaitUntil([&] {
            const std::vector<std::wstring> lines = Lines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    std::vector<std::wstring> Lines() { return m_log.Texts(); }
    // The lines of one test thread, from its start line to its exit line.
    std::vector<std::pair<int, std::wstring>> LinesOf(const std::wstring& name) {
        // Copying starts with the start line and ends with the exit line, both included. What
        // other threads log in between is copied too. A name that never started gives an empty
        // list, and one without an exit line gives everything up to the end.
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
    // The texts of LinesOf in category 0, without the start and exit lines and the lines of a
    // launch that stopped the test.
    std::vector<std::wstring> InfoOf(const std::wstring& name) {
        std::vector<std::wstring> out;
        for (const auto& [category, line] : LinesOf(name)) {
            // A search from the back that may only begin at position 0 is a test for a prefix. The
            // lines of a stopping launch have to go because they can fall between the start and
            // exit lines of the test being stopped.
            if (category != ZRN_LOG_INFO || line.rfind(L"===== ", 0) == 0 ||
                line.rfind(L"SetRequestToStop for ", 0) == 0 || line.rfind(L"Deleted ", 0) == 0)
                continue;
            out.push_back(line);
        }
        return out;
    }
    // The captured texts carry no category, so each category is asked for the line in turn. A text
    // logged in more than one gets the first of info, error and abort; one found in none of them
    // gets -1.
    int CategoryOf(const std::wstring& line) {
        for (int category : {ZRN_LOG_INFO, ZRN_LOG_ERROR, ZRN_LOG_ABORT}) {
            const std::vector<std::wstring> in = m_log.Texts(category);
            if (std::find(in.begin(), in.end(), line) != in.end()) return category;
        }
        return -1;
    }
    // The sequence number in the name that the latest start line of test id shows.
    int LastSequence(uint32_t id) {
        // The tail begins with the blanks and "TEST_", so id 30 does not match a line of test 300.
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
    // Starts test id and waits for it to end: its thread name, or empty when it did not end.
    std::wstring RunToEnd(uint32_t id) {
        // Remembered before the launch so that an earlier run of the same id is not taken for the
        // new one. An empty name comes back when the launch is refused, or when the start or the
        // exit line does not appear in time.
        const int before = LastSequence(id);
        if (Run(id) != ZRN_STATUS_OK) return {};
        if (!WaitUntil([&] { return LastSequence(id) > before; })) return {};
        const std::wstring name = L"TestThread_" + std::to_wstring(LastSequence(id)) + L"  TEST_" + std::to_wstring(id);
        return Logged(L"===== Exiting " + name + L" =====") ? name : std::wstring();
    }
    // The status a test ended with, as the dispatch site logged it (0 logs nothing there).
    ZRN_Status EndStatus(const std::wstring& name) {
        for (const auto& [category, line] : LinesOf(name)) {
            const size_t at = line.find(L" at DeveloperTestThread.cpp(");
            // Other lines of the abort category, such as "No test 99 found.", lack the source
            // position and are passed over.
            if (category != ZRN_LOG_ABORT || at == std::wstring::npos) continue;
            for (ZRN_Status st : {ZRN_STATUS_OPERATION_FAILED, ZRN_STATUS_INVALID_PARAMETER, ZRN_STATUS_TIME_OUT,
                                  ZRN_STATUS_SHUTTING_DOWN})
                if (line.substr(0, at) == GetStatusName(st)) return st;
            // A failure was logged, but with a status outside the list above. A test that expects
            // a further status has to add it there, or it will see this one instead.
            return ZRN_STATUS_INTERNAL_ERROR;
        }
        return ZRN_STATUS_OK;
    }

    // Lives as long as the fixture object, so it already listens during SetUp and still does
    // during TearDown.
    LogCapture m_log;
};

class DeveloperTestThreadTest : public DeveloperFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        MakeCamera(kSimulatorProtocol);
    }
};

TEST_F(DeveloperTestThreadTest, IdZeroWithNothingRunningHasNothingToCleanUp) {
    EXPECT_EQ(ZRN_STATUS_OK, Run(0));
    // Checked without waiting: with nothing to stop, id 0 writes its line before the call returns.
    EXPECT_EQ(1u, m_log.Count(L"No Tests are running so nothing to clean up."));
}

TEST_F(DeveloperTestThreadTest, UnknownIdsOnlyLogStartNotFoundAndExit) {
    for (uint32_t id : {99u, 1000u}) {
        // Leaves only the lines of the current id, so its whole stretch can be compared below.
        m_log.Clear();
        ASSERT_EQ(ZRN_STATUS_OK, Run(id));
        ASSERT_TRUE(Logged(L"No test " + std::to_wstring(id) + L" found."));
        const int sequence = LastSequence(id);
        // Read only after the line above has appeared; by then the thread has logged its start,
        // from which the number is taken.
        ASSERT_GT(sequence, 0);
        const std::wstring name = L"TestThread_" + std::to_wstring(sequence) + L"  TEST_" + std::to_wstring(id);
        ASSERT_TRUE(Logged(L"===== Exiting " + name + L" ====="));
        const std::vector<std::pair<int, std::wstring>> expected = {
            {ZRN_LOG_INFO, L"===== Starting " + name + L" ====="},
            {ZRN_LOG_ABORT, L"No test " + std::to_wstring(id) + L" found."},
            {ZRN_LOG_INFO, L"===== Exiting " + name + L" ====="}};
        // The full list is compared, so an extra line or another category fails as well as a
        // missing line.
        EXPECT_EQ(expected, LinesOf(name));
    }
}

TEST_F(DeveloperTestThreadTest, TwoLaunchesGetConsecutiveNamesAndIdZeroStopsBoth) {
    ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    ASSERT_TRUE(WaitUntil([&] { return LastSequence(300) > 0; }));
    const int first = LastSequence(300);
    ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    // Waits for exactly the next number, which shows that names are handed out without gaps.
    ASSERT_TRUE(WaitUntil([&] { return LastSequence(300) == first + 1; }));
    EXPECT_EQ(2, DeveloperTestThread::CountTests());

    EXPECT_EQ(ZRN_STATUS_OK, Run(0));
    // Both threads are counted in the one line, which is already there when the call returns.
    EXPECT_EQ(1u, m_log.Count(L"SetRequestToStop for 2 Tests."));
    EXPECT_EQ(0u, m_log.Count(L"No Tests are running"));
    // The stopped tests end at their wait; this call or a later one removes them.
    for (int sequence : {first, first + 1})
        ASSERT_TRUE(Logged(L"===== Exiting TestThread_" + std::to_wstring(sequence) + L"  TEST_300 ====="));
    // Any launch clears away tests that have ended. Both exit lines were awaited first, so there
    // is nothing left to wait for when this one runs.
    EXPECT_EQ(ZRN_STATUS_OK, Run(1));
    // The two removals may be spread over both launches, as one and one or as two at once, so the
    // numbers of all such lines are added up.
    int deleted = 0;
    for (const std::wstring& line : Lines())
        if (line.rfind(L"Deleted ", 0) == 0) deleted += std::stoi(line.substr(8));
    // "Deleted " is 8 characters long; from "Deleted 2 Tests." the conversion above reads the 2.
    EXPECT_EQ(2, deleted);
    EXPECT_EQ(1, DeveloperTestThread::CountTests());  // test 1 itself
}

TEST_F(DeveloperTestThreadTest, EleventhTestIsRefusedWhileTenAreInTheTable) {
    // Test 300 goes on cycling its presets until it is stopped, so each launch keeps its place and
    // the table fills up.
    for (int i = 0; i < DeveloperTestThread::DIM_TEST; ++i) ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, Run(464));
    const std::vector<std::wstring> errors = m_log.Texts(ZRN_LOG_ERROR);
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), L"Exceed DeveloperTestThread::DIM_TEST."));
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), L"Not going to run test 464!!!"));
    // The refused launch neither took a place nor pushed out a running test.
    EXPECT_EQ(DeveloperTestThread::DIM_TEST, DeveloperTestThread::CountTests());
}

TEST_F(DeveloperTestThreadTest, IdFiveStopsEveryTestThenFindsNoTest) {
    ASSERT_EQ(ZRN_STATUS_OK, Run(300));
    ASSERT_EQ(ZRN_STATUS_OK, Run(5));
    EXPECT_EQ(1u, m_log.Count(L"SetRequestToStop for 1 Tests."));
    // Already logged when the launch returns: id 5 waits for the stopped test and removes it,
    // where id 0 may leave the removal to a later call.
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
    // 65 notes and the start and exit lines around them.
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
    // The first line of the test shows that its thread is at work, so the camera is removed under
    // a running test and not before it began.
    ASSERT_TRUE(Logged(L"This test Creates and runs a bunch of Presets"));
    m_camera.reset();
    ZRN_Clock::Reset();
    // Nothing is waited for here. The table is empty and the exit line written by the time the
    // camera is gone, so its removal has to join the thread and not merely ask it to stop.
    EXPECT_EQ(0, DeveloperTestThread::CountTests());
    // Counted by the front of the line, as the sequence number does not matter.
    EXPECT_EQ(1u, m_log.Count(L"===== Exiting TestThread_"));
}

}  // namespace

namespace {

// The motion tests, reading what the camera sent through the recording codec.
class DeveloperMotionTest : public DeveloperFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        // The camera is opened before the clock is sped up, so only the developer tests run at the
        // faster pace.
        OpenCamera();
        ZRN_Clock::SetScale(500);
    }
    // The zone tests move the head, wait for it, set an edge, and move on. The camera sends the
    // position it is asked for last: a move asked for before the scheduler sent the one before
    // replaces it. Sped up 500 times, the wait of 9 s between two moves is 18 ms, which a loaded
    // machine can take away from the scheduler; sped up 100 times it is 90 ms, which a loaded
    // machine can still take (see SentInOrder).
    static void PaceForTheScheduler() { ZRN_Clock::SetScale(100); }
    // The zones whose edges were set, in the order sent, and the pan targets moved to.
    struct Edges {
        // Left and right edges are listed apart, so a zone that got only one of them shows up as a
        // difference between the two.
        std::vector<uint32_t> order, rightOrder;
        std::vector<int32_t> pans;
    };
    static Edges EdgesSent() {
        Edges edges;
        for (const Sent& s : Recorder::Get().Sends()) {
            if (s.id == ZRN_MESSID_POSITION_LIST_SET) {
                // The arguments come in fours: axis, mode, speed and position. Axis 0 in mode 3 is
                // a pan to a position, in hundredths of a degree. The bound leaves out an
                // incomplete group at the end.
                for (size_t i = 0; i + 3 < s.args.size(); i += 4)
                    if (s.args[i] == 0 && s.args[i + 1] == 3) edges.pans.push_back(static_cast<int32_t>(s.args[i + 3]));
            } else if (s.id == ZRN_MESSID_ZONE_LEFT_EDGE_SET) {
                edges.order.push_back(s.args.at(0));
            } else if (s.id == ZRN_MESSID_ZONE_RIGHT_EDGE_SET) {
                edges.rightOrder.push_back(s.args.at(0));
            }
        }
        return edges;
    }
    // Whether the pan targets sent are those asked for (each zone's left edge, then its right), in
    // their order, the last among them. Since the camera sends the target asked for last, a target
    // that a loaded machine's scheduler did not send before the next was asked for is left out;
    // every target sent is still one of the layout's, in its place, and the last one always goes.
    static ::testing::AssertionResult SentInOrder(const std::vector<int32_t>& sent, const std::vector<int32_t>& asked) {
        // Empty lists are caught here, before back() is called on them. The last target can be
        // insisted on because no later move can replace it.
        if (sent.empty() || asked.empty() || sent.back() != asked.back())
            return ::testing::AssertionFailure() << "the last target " << (asked.empty() ? -1 : asked.back())
                                                 << " was not the last sent";
        // Walks both lists once and skips targets that were not sent. With 562, 1687, 2812 and
        // 3937 asked for, 562, 2812, 3937 passes: 1687 is skipped. Sending 1687 and then 562
        // fails, because the search for 562 begins after 1687 and reaches the end.
        size_t next = 0;
        for (size_t i = 0; i < sent.size(); ++i) {
            while (next < asked.size() && asked[next] != sent[i]) ++next;
            if (next == asked.size())
                return ::testing::AssertionFailure() << "pan " << sent[i] << " (the " << i + 1
                                                     << ". sent) is not a target of the layout after the ones before";
            // Moves past the match, so one target of the layout cannot stand for two that were
            // sent.
            ++next;
        }
        return ::testing::AssertionSuccess();
    }
    // Every axis command of every position list sent: {axis, mode, speed, position}.
    static std::vector<std::vector<int32_t>> AxisCommands() {
        // The recorder keeps arguments unsigned; the casts give negative speeds and positions
        // their sign back.
        std::vector<std::vector<int32_t>> out;
        for (const Sent& s : SentWithId(ZRN_MESSID_POSITION_LIST_SET))
            for (size_t i = 0; i + 3 < s.args.size(); i += 4)
                out.push_back({static_cast<int32_t>(s.args[i]), static_cast<int32_t>(s.args[i + 1]),
                               static_cast<int32_t>(s.args[i + 2]), static_cast<int32_t>(s.args[i + 3])});
        return out;
    }
    // Asks the running tests to stop once a message the test picks has been answered.
    void StopWhen(std::function<bool(RecordingMessage&)> sent) {
        // The hook outlives this call, so it takes copies: the camera's address, which holds until
        // TearDown removes the hook, and the condition. If the condition is met again, the stop is
        // simply asked for again.
        ZRN_Camera* camera = m_camera.get();
        Recorder::Get().SetAnswer([camera, sent](RecordingMessage& m) {
            if (sent(m)) camera->RunDeveloperTest(0);
        });
    }
};

TEST_F(DeveloperMotionTest, PresetsAreStoredWithTheirNamesThenCycled) {
    ASSERT_EQ(ZRN_STATUS_OK, m_camera->RunDeveloperTest(300));
    // Cycling begins only after all presets are stored, so by the second move every name has been
    // sent and can be counted.
    ASSERT_TRUE(WaitUntil([] { return CountSent(ZRN_MESSID_PRESET_GOTO) >= 2; }));
    const std::vector<std::wstring> names = {L"5/5  First", L"10/10  2", L"30/30  3", L"50/50  4",
                                             L"40/21  5",   L"90/22   6", L"120/23  7"};
    const std::vector<Sent> named = SentWithId(ZRN_MESSID_PRESET_NAME_SET);
    ASSERT_EQ(names.size(), named.size());
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_FALSE(named[i].args.empty());
        // Presets are numbered from 0 in the messages, so "5/5  First" belongs to preset 0.
        EXPECT_EQ(i, named[i].args[0]);
        ASSERT_FALSE(named[i].texts.empty());
        EXPECT_EQ(names[i], named[i].texts[0]);
    }
    const std::vector<Sent> gotos = SentWithId(ZRN_MESSID_PRESET_GOTO);
    EXPECT_EQ(0u, gotos[0].args.at(0));
    EXPECT_EQ(1u, gotos[1].args.at(0));
    // The cycling has no end of its own; the log line below shows that exactly one test was still
    // running.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera->RunDeveloperTest(0));
    EXPECT_EQ(1u, m_log.Count(L"SetRequestToStop for 1 Tests."));
}


TEST_F(DeveloperMotionTest, PrivacyZonesAreSpacedOverHalfATurn) {
    struct Case {
        uint32_t id;
        std::vector<uint32_t> zones;
        // Numbers written out by hand as a check on the formula below, so a mistake in the formula
        // cannot hide behind itself.
        std::map<uint32_t, std::pair<int32_t, int32_t>> edges;  // some of them
    };
    const Case cases[] = {
        {100, {16, 17, 18, 19, 20, 21, 22, 23}, {{16, {562, 1687}}, {23, {16312, 17437}}}},
        {103, {16, 17, 18}, {{16, {562, 1687}}, {18, {5062, 6187}}}},  // the spacing of all eight
    };
    PaceForTheScheduler();
    for (const Case& c : cases) {
        // Each pass counts messages and compares their order, so those of the pass before have to
        // go.
        Recorder::Get().ClearSends();
        const std::wstring name = RunToEnd(c.id);
        ASSERT_FALSE(name.empty()) << c.id;
        EXPECT_EQ(ZRN_STATUS_OK, EndStatus(name));
        const Edges edges = EdgesSent();
        EXPECT_EQ(c.zones, edges.order) << c.id;
        EXPECT_EQ(c.zones, edges.rightOrder) << c.id;
        // Evenly spaced over half a turn with the spacing of all eight zones, each a quarter of
        // the spacing in from both ends of its place.
        std::vector<int32_t> asked;
        for (size_t i = 0; i < c.zones.size(); ++i) {
            // Half a turn is 18000 hundredths, an eighth of it 2250, and a quarter of that 562
            // after cutting the half. Zone 23 is at place 7: 7 * 2250 = 15750, so its edges are
            // 16312 and 17437. Test 103 makes only three zones but keeps 2250: zone 18 is at place
            // 2, from 5062 to 6187.
            const int32_t at = static_cast<int32_t>(i) * 2250;
            asked.insert(asked.end(), {at + 562, at + 1687});
        }
        for (const auto& [zone, edge] : c.edges) {
            // Zones are numbered from 16, while the targets are listed by place, two for each
            // zone.
            const size_t i = zone - c.zones.front();
            EXPECT_EQ(edge, std::make_pair(asked[2 * i], asked[2 * i + 1])) << c.id << " zone " << zone;
        }
        EXPECT_TRUE(SentInOrder(edges.pans, asked)) << c.id;
        std::vector<uint32_t> flags;
        for (const Sent& s : SentWithId(ZRN_MESSID_PRIVACY_ZONE_VIDEO_SET)) flags.push_back(s.args.at(1));
        EXPECT_EQ(c.zones.size(), flags.size());
        // The flag alternates along the places: off for the first zone, on for the second, and so
        // on.
        for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(i & 1, flags[i]) << c.id << " zone " << c.zones[i];
    }
}

TEST_F(DeveloperMotionTest, SectorsFollowTheLayoutOfTheTensDigit) {
    struct Case {
        uint32_t id;
        const wchar_t* sizeLine;
        const wchar_t* layoutLine;
        size_t count;
        // Left and right edge follow from the spacing. In 214 it is 4500: the sector takes the
        // middle half, from 1125 to 3375. In 220 it is 1125 and the width one and a half times
        // that, cut to 1687. In 208 it is 2250 and the sector fills it.
        std::pair<int32_t, int32_t> first;  // sector 0
        int32_t width;
    };
    const Case cases[] = {
        {214, L"Creating 4 zones 45.00 wide.", L"50% Gap between Sectors", 4, {1125, 3375}, 2250},
        {220, L"Creating 16 zones 11.25 wide.", L"50% overlap between Sectors", 16, {0, 1687}, 1687},
        {208, L"Creating 8 zones 22.50 wide.", L"No gaps between Sectors", 8, {0, 2250}, 2250},
    };
    PaceForTheScheduler();
    for (const Case& c : cases) {
        Recorder::Get().ClearSends();
        const std::wstring name = RunToEnd(c.id);
        ASSERT_FALSE(name.empty()) << c.id;
        EXPECT_EQ(ZRN_STATUS_OK, EndStatus(name));
        const std::vector<std::wstring> info = InfoOf(name);
        // Guards the three fixed indices below; the lines after them are not compared.
        ASSERT_GE(info.size(), 3u);
        EXPECT_EQ(L"This test Creates Text Zones(Sectors).", info[0]);
        EXPECT_EQ(c.sizeLine, info[1]);
        EXPECT_EQ(c.layoutLine, info[2]);
        const Edges edges = EdgesSent();
        std::vector<uint32_t> zones(c.count);
        // Sectors are numbered from 0, unlike the privacy zones, and are expected in ascending
        // order.
        std::iota(zones.begin(), zones.end(), 0u);
        EXPECT_EQ(zones, edges.order) << c.id;
        EXPECT_EQ(zones, edges.rightOrder) << c.id;
        // Sector k spans from the first sector's left edge plus k spacings (half a turn over the
        // count) to that plus the width.
        const int32_t spacing = 18000 / static_cast<int32_t>(c.count);
        std::vector<int32_t> asked;
        for (int32_t k = 0; k < static_cast<int32_t>(c.count); ++k)
            asked.insert(asked.end(), {c.first.first + k * spacing, c.first.first + k * spacing + c.width});
        EXPECT_TRUE(SentInOrder(edges.pans, asked)) << c.id;
        const std::vector<Sent> texts = SentWithId(ZRN_MESSID_SECTOR_ID_TEXT_SET);
        ASSERT_EQ(c.count, texts.size());
        // The texts carry the sector's own number, so the last of four reads "The Zone 3".
        EXPECT_EQ(L"The Zone " + std::to_wstring(c.count - 1), texts.back().texts.at(0));
        const std::vector<Sent> shown = SentWithId(ZRN_MESSID_SECTOR_ID_ENABLE_SET);
        ASSERT_EQ(c.count, shown.size());
        // Looks at the second sector, because there both the number and the switch are 1 and
        // neither can be a mere zero.
        EXPECT_EQ((std::vector<uint32_t>{1, 1}), shown[1].args);
    }
}

TEST_F(DeveloperMotionTest, PresetGridStoppedAfterTheFourthPresetKeepsFour) {
    ZRN_Clock::SetScale(100);  // time for the stop to land at the wait after the fourth name
    StopWhen([](RecordingMessage& m) {
        uint32_t preset = 0;
        // The message is checked first, so the argument is read only from a name message. Number 3
        // is the fourth preset, as they count from 0.
        return m.GetMessageId() == ZRN_MESSID_PRESET_NAME_SET && m.GetArgUint(0, preset) == ZRN_STATUS_OK &&
               preset == 3;
    });
    const std::wstring name = RunToEnd(409);
    ASSERT_FALSE(name.empty());
    // A stop during a wait ends the test with this status; the tour test below, stopped while its
    // tour runs, ends with OK instead.
    EXPECT_EQ(ZRN_STATUS_SHUTTING_DOWN, EndStatus(name));
    std::vector<uint32_t> saved;
    for (const Sent& s : SentWithId(ZRN_MESSID_PRESET_SAVE)) saved.push_back(s.args.at(0));
    // The preset is saved before it is named, so a stop after the fourth name leaves four of each
    // and nothing of a fifth.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), saved);
    const std::vector<Sent> named = SentWithId(ZRN_MESSID_PRESET_NAME_SET);
    ASSERT_EQ(4u, named.size());
    // The names count from 1 and the messages from 0: "Grid 4" is the name of preset 3.
    EXPECT_EQ(L"My Nine Preset Grid 1", named[0].texts.at(0));
    EXPECT_EQ(L"My Nine Preset Grid 4", named[3].texts.at(0));
    // Preset 3 is the first of the second row: tilt 360.00 wraps to 0, pan back to 80 degrees.
    const std::vector<std::vector<int32_t>> moves = AxisCommands();
    EXPECT_NE(moves.end(), std::find(moves.begin(), moves.end(), std::vector<int32_t>{1, 3, 127, 0}));
    // The pan is the last command sent, so the head had not yet left for the next preset when the
    // stop took hold.
    EXPECT_EQ((std::vector<int32_t>{0, 3, 127, 8000}), moves.back());
}

TEST_F(DeveloperMotionTest, ToursAreProgrammedAndTheChosenOneRunsUntilStopped) {
    ASSERT_EQ(ZRN_STATUS_OK, Run(502));
    // The tours are programmed before one is started, so once the start is seen all three
    // definitions have been sent.
    ASSERT_TRUE(WaitUntil([] { return CountSent(ZRN_MESSID_TOUR_START) == 1; }));
    const std::vector<Sent> tours = SentWithId(ZRN_MESSID_TOUR_SET);
    ASSERT_EQ(3u, tours.size());
    // The tour's number comes first, then pairs that begin with a preset: nine pairs make 19
    // arguments. The presets are not in plain order, 5 and 3 having changed places.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 4, 1, 4, 2, 4, 5, 4, 4, 4, 3, 4, 6, 4, 7, 4, 8, 4}), tours[0].args);
    // The tour's number and fifteen pairs, 31 arguments.
    EXPECT_EQ(1u + 2 * 15, tours[2].args.size());
    EXPECT_EQ(2u, SentWithId(ZRN_MESSID_TOUR_START)[0].args.at(0));
    // The chosen tour is still running; the stop is sent only once the test is told to end.
    EXPECT_EQ(0u, CountSent(ZRN_MESSID_TOUR_STOP));

    const std::wstring name = L"TestThread_" + std::to_wstring(LastSequence(502)) + L"  TEST_502";
    EXPECT_EQ(ZRN_STATUS_OK, Run(0));
    ASSERT_TRUE(Logged(L"===== Exiting " + name + L" ====="));
    // Waited for apart from the exit line, since the message may reach the codec after the thread
    // has finished.
    ASSERT_TRUE(WaitUntil([] { return CountSent(ZRN_MESSID_TOUR_STOP) == 1; }));
    EXPECT_EQ(2u, SentWithId(ZRN_MESSID_TOUR_STOP)[0].args.at(0));
    EXPECT_EQ(ZRN_STATUS_OK, EndStatus(name));
    EXPECT_EQ((std::vector<std::wstring>{L"Tour Tests", L"Program Tour 0", L"Program Tour 1", L"Program Tour 2",
                                         L"Run Tour 2 of 3"}),
              InfoOf(name));
}

TEST_F(DeveloperMotionTest, PresetNamesAreAllMarkedForReading) {
    const std::wstring name = RunToEnd(600);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(ZRN_STATUS_OK, EndStatus(name));
    const size_t count = static_cast<size_t>(m_camera->GetPresetCount());
    // With no presets at all, the wait and the loop below would pass without showing anything.
    ASSERT_GT(count, 0u);
    // The test itself only marks the names and ends; the camera reads them afterwards. Waiting for
    // it to be idle as well lets a surplus read show.
    ASSERT_TRUE(WaitUntil([&] { return CountSent(ZRN_MESSID_PRESET_NAME_GET) == count && m_camera->IsIdle(); }));
    std::vector<uint32_t> read;
    for (const Sent& s : SentWithId(ZRN_MESSID_PRESET_NAME_GET)) read.push_back(s.args.at(0));
    // The order of reading is left open. Sorted, as many numbers as there are presets, equal to 0,
    // 1, 2 and so on, mean that each was read once.
    std::sort(read.begin(), read.end());
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(i, read[i]);
}

TEST_F(DeveloperMotionTest, PanSpeedsStoppedInTheirNinthStepSendTheCameraHome) {
    ZRN_Clock::SetScale(100);
    // Tilt at -0x3FFF comes only in step 9.
    StopWhen([](RecordingMessage& m) {
        if (m.GetMessageId() != ZRN_MESSID_POSITION_LIST_SET) return false;
        uint32_t count = 0, axis = 0, mode = 0, speed = 0;
        m.GetArgCount(count);
        // A position list can move several axes, so every group of four is looked at. Axis 1 is
        // tilt and mode 4 a move by speed; the speed is stored unsigned and has to be cast before
        // it is compared with a negative value.
        for (uint32_t i = 0; i + 3 < count; i += 4)
            if (m.GetArgUint(i, axis) == ZRN_STATUS_OK && m.GetArgUint(i + 1, mode) == ZRN_STATUS_OK &&
                m.GetArgUint(i + 2, speed) == ZRN_STATUS_OK && axis == 1 && mode == 4 &&
                static_cast<int32_t>(speed) == -0x3FFF)
                return true;
        return false;
    });
    const std::wstring name = RunToEnd(2001);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(ZRN_STATUS_SHUTTING_DOWN, EndStatus(name));
    // The commands that send the head home may still be under way when the thread has ended.
    ASSERT_TRUE(WaitUntil([&] { return m_camera->IsIdle(); }));
    const std::vector<std::vector<int32_t>> moves = AxisCommands();
    // The last command of each axis sends it home.
    std::map<int32_t, std::vector<int32_t>> last;
    // Later commands overwrite earlier ones under the same axis, which leaves the last for each:
    // pan to 90 degrees and tilt to 0.
    for (const std::vector<int32_t>& move : moves) last[move[0]] = move;
    EXPECT_EQ((std::vector<int32_t>{0, 3, 127, 9000}), last[0]);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 127, 0}), last[1]);
    // The pattern began with tilt at rest and pan at rest.
    EXPECT_EQ((std::vector<int32_t>{1, 4, 0, 0}), moves.at(0));
}

// The setting and ID-line tests: what each logs, sends and ends with.
TEST_F(DeveloperMotionTest, SettingAndIdLineTestsLogSendAndEnd) {
    struct Case {
        uint32_t id;
        std::vector<std::wstring> lines;  // category 0, after the start line
        ZRN_Status status;
        // The message expected, with its arguments and text in the next two fields. An empty text
        // is not compared.
        uint32_t sentId;  // 0: nothing sent
        std::vector<uint32_t> args;
        std::wstring text;
    };
    const Case cases[] = {
        {700, {L"Test Group 700 etc", L"Get Camera Power", L"1 == GetCameraPower()"}, ZRN_STATUS_OK, 0, {}, L""},
        {701, {L"Test Group 700 etc", L"Camera Power On"}, ZRN_STATUS_OK, ZRN_MESSID_CAMERA_POWER_SET, {1}, L""},
        {786,
         {L"Test Group 700 etc", L"Set Exposure mode ProgramAE+ (DSS) (Manual day/night mode)"},
         ZRN_STATUS_OK,
         ZRN_MESSID_EXPOSURE_MODE_SET,
         {6},
         L""},
        {723, {L"Test Group 700 etc"}, ZRN_STATUS_INVALID_PARAMETER, 0, {}, L""},
        {792, {L"Test Group 700 etc"}, ZRN_STATUS_INVALID_PARAMETER, 0, {}, L""},
        {806,
         {L"Group of ID Lines Test  Case 1 Line 2", L"Setting Line 1 to This is a seconds label for line 2!!!"},
         ZRN_STATUS_OK,
         ZRN_MESSID_ID_LINE_TEXT_SET,
         {1},
         L"This is a seconds label for line 2!!!"},
        {812, {L"Group of ID Lines Test  Case 2 Line 3", L"Enable Line 2."}, ZRN_STATUS_OK, ZRN_MESSID_ID_LINE_MODE_SET,
         {2, 1}, L""},
        {833, {L"Group of ID Lines Test  Case 6 Line 4", L"All lines to top."}, ZRN_STATUS_OK,
         ZRN_MESSID_ID_LINE_POSITION_SET, {1}, L""},
        {845, {L"Group of ID Lines Test  Case 9 Line 1", L"No test to run"}, ZRN_STATUS_OK, 0, {}, L""},
    };
    for (const Case& c : cases) {
        Recorder::Get().ClearSends();
        // Taken from the clock that is sped up, so the waits count in full although they pass
        // quickly. The unsigned difference stays right even if the counter wraps.
        const uint32_t startTick = ZRN_Clock::GetTickCount();
        const std::wstring name = RunToEnd(c.id);
        ASSERT_FALSE(name.empty()) << c.id;
        const uint32_t elapsed = ZRN_Clock::GetTickCount() - startTick;
        EXPECT_EQ(c.status, EndStatus(name)) << c.id;
        EXPECT_EQ(c.lines, InfoOf(name)) << c.id;
        if (c.id >= 800) {
            EXPECT_GE(elapsed, 20000u) << c.id;  // the five waits of 4000
        }
        if (c.status == ZRN_STATUS_INVALID_PARAMETER) {
            const std::vector<std::wstring> errors = m_log.Texts(ZRN_LOG_ERROR);
            // The option is the last two digits of the id: 723 gives 23 and 792 gives 92. The line
            // is logged as an error and is therefore missing from the lines compared above.
            const std::wstring invalid = L"Invalid test option " + std::to_wstring(c.id % 100);
            EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), invalid)) << c.id;
        }
        // Rows that expect no message have nothing more to compare.
        if (c.sentId == 0) continue;
        // The setting may be sent after the test thread has ended. Asking for exactly one message
        // and an idle camera shows that it was not sent twice.
        ASSERT_TRUE(WaitUntil([&] { return CountSent(c.sentId) == 1 && m_camera->IsIdle(); })) << c.id;
        const Sent sent = SentWithId(c.sentId)[0];
        EXPECT_EQ(c.args, sent.args) << c.id;
        if (!c.text.empty()) {
            EXPECT_EQ(std::vector<std::wstring>{c.text}, sent.texts) << c.id;
        }
    }
}

}  // namespace
