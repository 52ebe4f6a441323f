// The controller through the program's own start-up with an ONVIF camera (tests/peers/
// onvif_responder.py on loopback, as strict as cameras in the field: its own preset tokens, a
// media profile that PTZ requests must name): brought to the camera by another program over the
// session bus, as the display program does, then the pan/tilt pad pressed and presets saved and
// recalled from the Tour/Preset bar; after a Disconnect, the same camera again from the File
// menu's recent devices.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/Clock.h"
#include "onvifcam/OnvifResponder.h"

namespace {

class OnvifCameraE2e : public QuorrelE2eFixture {
protected:
    // The lines of the responder's preset journal ("saved TOKEN", "recalled TOKEN").
    std::vector<std::string> PresetJournal() const {
        std::vector<std::string> lines;
        const std::string text = m_responder.File("presets.txt");
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }
    bool Journaled(const std::string& line) const {
        for (const std::string& l : PresetJournal())
            if (l == line) return true;
        return false;
    }
    // A slow camera (its answers come after each request in the times given, by default 3 s or 8 s,
    // while the responder's file "slow" exists) brought over the bus and opened in time; once it is
    // idle with nothing left to read, it turns slow and the boxes so far are cleared. Null, with
    // the failure, when it did not open.
    ZRN_Camera* OpenSlowCamera(const std::string& delays = "3,8") {
        if (!m_responder.Start({"--delay", delays, "--slow-while", "slow"})) {
            ADD_FAILURE() << "the responder did not start";
            return nullptr;
        }
        StartProgram();
        const std::wstring address = L"127.0.0.1:" + std::to_wstring(m_responder.Port());
        EXPECT_EQ("", CallError(ProcessBusAddress(), SelectArguments(12, address, 1)));
        ExpectOpen(address + L" ONVIF/TCP");
        ZRN_Camera* camera = Model()->GetCurrentCamera();
        if (HasFailure() || !camera) return nullptr;
        const bool idle = Until(
            [&] { return !camera->IsBusy() && camera->GetChildCount() == 0 && camera->CountPendingStates() == 0; }, 30000);
        EXPECT_TRUE(idle) << camera->CountPendingStates() << " states left to read";
        m_boxes->Clear();
        EXPECT_TRUE(m_responder.Touch("slow"));
        return idle && !HasFailure() ? camera : nullptr;
    }
    // Once a slow camera answers in time again: it is idle, its pan and zoom were read again from
    // its answers, and the status bar says it is connected.
    void ExpectPositionsReadAgainAndConnected(ZRN_Camera* camera) {
        EXPECT_TRUE(Until(
            [&] {
                return !camera->IsBusy() && camera->GetChildCount() == 0 &&
                       camera->IsPositionKnown(ZRN_CameraParameters::ZRN_AXIS_PAN) &&
                       camera->IsPositionKnown(ZRN_CameraParameters::ZRN_AXIS_ZOOM);
            },
            60000))
            << "the positions were not read again";
        EXPECT_TRUE(Until([&] { return StatusText() == L"Connected"; }, 10000))
            << QString::fromStdWString(StatusText()).toStdString();
    }

    // The Zoom speed of a ContinuousMove request (-1 when it has none).
    static double ZoomSpeed(const std::string& request) {
        const size_t zoom = request.find("Zoom ");
        const size_t x = zoom == std::string::npos ? zoom : request.find("x=\"", zoom);
        return x == std::string::npos ? -1.0 : std::stod(request.substr(x + 3));
    }
    // The number of a request of the timeline's line ("received N ...", "answered N ...").
    static int RequestNumber(const std::string& line) { return std::stoi(line.substr(line.find(' ') + 1)); }

    onviftest::OnvifResponder m_responder;
};

// Keeps the camera's time standing still for the life of the object.
class FrozenCameraClock {
public:
    FrozenCameraClock() { ZRN_Clock::Freeze(); }
    ~FrozenCameraClock() { ZRN_Clock::Reset(); }
    FrozenCameraClock(const FrozenCameraClock&) = delete;
    FrozenCameraClock& operator=(const FrozenCameraClock&) = delete;
};

TEST_F(OnvifCameraE2e, BroughtOverTheBusAndAgainAsARecentDeviceMovedAndItsPresetsSavedAndRecalled) {
    ASSERT_TRUE(m_responder.Start({"--info", "SerialNumber=SN-42"}));
    StartProgram();
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(m_responder.Port());
    const std::wstring bracket = address + L" ONVIF/TCP";
    ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(12, address, 1)));
    ExpectOpen(bracket);
    ASSERT_FALSE(HasFailure());

    // The first press moves the camera at once.
    int before = m_responder.CountCaptured("ContinuousMove", 1);
    const auto moved = [&] { return m_responder.CountCaptured("ContinuousMove", 1) > before; };
    PressPadRight(300, moved);
    EXPECT_TRUE(Until(moved, 1500))
        << "the pad press did not move the camera";

    // Preset 6 is new: the camera makes it with a token of its own (its lowest free number, "2",
    // as it holds "1" and "20"), and the recall names that token.
    PresetCommand(5, 33128);
    ASSERT_TRUE(Until([&] { return Journaled("saved 2"); }, 5000)) << m_responder.File("presets.txt");
    PressPadRight(100);
    PresetCommand(5, 33127);
    EXPECT_TRUE(Until([&] { return Journaled("recalled 2"); }, 5000)) << m_responder.File("presets.txt");
    // The camera's own preset "20" is preset 20.
    PresetCommand(19, 33127);
    EXPECT_TRUE(Until([&] { return Journaled("recalled 20"); }, 5000)) << m_responder.File("presets.txt");
    DisconnectAndExpectIdle();
    ASSERT_FALSE(HasFailure());

    // The File menu's first recent device is that camera: it opens again, learns the camera's
    // profile and presets anew, and the pad and the presets work as before.
    const size_t opens = LogCount(L"Open camera succeeded.  Finished reading camera state.");
    const int sent = m_responder.CountCaptured();
    ASSERT_TRUE(Frame()->ExecuteCommand(33313));
    ASSERT_TRUE(Until([&] { return LogCount(L"Open camera succeeded.  Finished reading camera state.") > opens; }));
    ExpectOpen(bracket);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(1, m_responder.CountCaptured("GetPresets", sent + 1));
    before = m_responder.CountCaptured("ContinuousMove", 1);
    PressPadRight(300, moved);
    EXPECT_TRUE(Until(moved, 1500))
        << "the pad press did not move the camera";
    const size_t journaled = PresetJournal().size();
    PresetCommand(19, 33128);
    PressPadRight(100);
    PresetCommand(19, 33127);
    ASSERT_TRUE(Until([&] { return PresetJournal().size() >= journaled + 2; }, 5000)) << m_responder.File("presets.txt");
    const std::vector<std::string> journal = PresetJournal();
    EXPECT_EQ((std::vector<std::string>{"saved 20", "recalled 20"}),
              std::vector<std::string>(journal.begin() + static_cast<std::ptrdiff_t>(journaled), journal.end()));

    // Nothing was refused: every PTZ request named the camera's profile, no recall held a name.
    EXPECT_EQ(0, m_responder.CountCaptured("PresetName", 1));
    EXPECT_EQ("", m_responder.Errors());
    DisconnectAndExpectIdle();
}

// A camera that lets in only a user with a password, brought over the bus: the program has no
// credentials to send it (the Connection panel has no fields for them, and the bus refuses an
// address that holds them), and its box says so instead of sending the user to fields or an
// address that do not exist here: what the controller's user can do is allow access without them
// on the camera; a stream's address, where credentials can go, is the display program's.
TEST_F(OnvifCameraE2e, ACameraThatAsksForAUserAndPasswordIsToldAsOneTheProgramCannotAnswer) {
    ASSERT_TRUE(m_responder.Start({"--user", "admin", "--password", "secret"}));
    StartProgram();
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(m_responder.Port());
    CallError(ProcessBusAddress(), SelectArguments(12, address, 1));
    const auto refused = [&]() -> std::wstring {
        for (const std::wstring& text : m_boxes->Texts())
            if (text.find(L"ZRN_STATUS_AUTHENTICATION_FAILED") != std::wstring::npos) return text;
        return L"";
    };
    ASSERT_TRUE(Until([&] { return !refused().empty(); }, 30000)) << "no box tells of the refusal";
    const std::wstring box = refused();
    EXPECT_EQ(std::wstring::npos, box.find(L"Connection panel")) << QString::fromStdWString(box).toStdString();
    EXPECT_NE(std::wstring::npos, box.find(L"asks for a user name and password that the program cannot give it"))
        << QString::fromStdWString(box).toStdString();
    EXPECT_NE(std::wstring::npos, box.find(L"allow access without them on the camera"))
        << QString::fromStdWString(box).toStdString();
    const std::wstring streamAddress = L"stream's address";
    for (size_t at = box.find(streamAddress); at != std::wstring::npos; at = box.find(streamAddress, at + 1)) {
        const std::wstring before = box.substr(0, at);
        const size_t clause = before.find_last_of(L"(;,");
        EXPECT_NE(std::wstring::npos, before.find(L"display program", clause == std::wstring::npos ? 0 : clause))
            << "a stream's address named as if the controller had one: " << QString::fromStdWString(box).toStdString();
    }
    EXPECT_TRUE(Until([&] { return StatusText() == L"Not Connected"; }, 10000));
    EXPECT_GT(m_responder.CountCaptured(), 0) << "the camera was never asked";
}

// A camera whose status answers lose their PanTilt after its first open (as a camera answers
// that has lost its pan and tilt): it opens once, and is then brought over the bus and picked from
// the File menu's recent devices. Each of those opens fails at its first status answer, and each
// is told: a box, and "Connected (with errors)" in the status bar, also once the reading of the
// camera's state has ended. A step of the pan/tilt pad then sends no move worked out from the
// position that was never read; it is told as a move that failed.
TEST_F(OnvifCameraE2e, AnOpenThatFailsIsToldOverTheBusAndFromTheRecentDevicesAndMovesNothing) {
    ASSERT_TRUE(m_responder.Start({"--position", "0.51,0.2,0.3", "--no-pantilt-while", "lost"}));
    StartProgram();
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(m_responder.Port());
    ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(12, address, 1)));
    ExpectOpen(address + L" ONVIF/TCP");
    ASSERT_FALSE(HasFailure());
    DisconnectAndExpectIdle();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_responder.Touch("lost"));

    const struct {
        const char* name;
        std::function<void()> connect;
    } attempts[] = {
        {"over the bus", [&] { ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(12, address, 1))); }},
        {"from the recent devices", [&] { ASSERT_TRUE(Frame()->ExecuteCommand(33313)); }},
    };
    const auto boxWith = [&](const wchar_t* text) {
        for (const std::wstring& box : m_boxes->Texts())
            if (box.find(text) != std::wstring::npos) return box;
        return std::wstring();
    };
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        m_boxes->Clear();
        const size_t failures = LogCount(L"Open camera failed");
        const int statusBefore = m_responder.CountCaptured("GetStatus", 1);
        attempt.connect();
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(Until([&] { return m_responder.CountCaptured("GetStatus", 1) > statusBefore; }, 60000))
            << "the camera's status was never asked";
        ASSERT_TRUE(Until([&] { return !boxWith(L"An error occurred while connecting").empty(); }, 30000))
            << "no box; status \"" << QString::fromStdWString(StatusText()).toStdString() << "\"";
        const std::wstring box = boxWith(L"An error occurred while connecting");
        EXPECT_NE(std::wstring::npos, box.find(L"ZRN_STATUS_COM_MESSAGE_BAD")) << QString::fromStdWString(box).toStdString();
        EXPECT_GT(LogCount(L"Open camera failed"), failures);
        // The end of the reading leaves the camera connected with errors, not connected (the
        // status bar is looked at again below, once the event of that end has surely come).
        ZRN_Camera* camera = Model()->GetCurrentCamera();
        ASSERT_NE(nullptr, camera);
        ASSERT_TRUE(Until([&] { return camera->IsReadingFinished(); }, 60000))
            << "the reading of the camera's state never ended";
        EXPECT_TRUE(Until([&] { return StatusText() == L"Connected (with errors)"; }, 10000))
            << QString::fromStdWString(StatusText()).toStdString();
        EXPECT_FALSE(camera->IsPositionKnown(ZRN_CameraParameters::ZRN_AXIS_PAN));
        EXPECT_FALSE(camera->IsPositionKnown(ZRN_CameraParameters::ZRN_AXIS_TILT));

        // The panel's "right" key, a step of pan from where the camera stands: no move from a
        // position never read; the move's failure is told.
        ShowPanel(130);
        auto* panTilt = FindPanel<ZRN_PanTiltDialog>();
        ASSERT_NE(nullptr, panTilt);
        QWidget* right = panTilt->GetDlgItem(1238);
        ASSERT_NE(nullptr, right);
        ASSERT_TRUE(Until([&] { return right->isVisible() && right->isEnabled(); }, 5000));
        QTest::mouseClick(right, Qt::LeftButton);
        EXPECT_TRUE(Until([&] { return !boxWith(L"An error occurred while moving the device").empty(); }, 15000))
            << "the step's failure was not told";
        EXPECT_EQ(1u, std::count_if(m_boxes->Texts().begin(), m_boxes->Texts().end(), [](const std::wstring& text) {
                      return text.find(L"An error occurred while connecting") != std::wstring::npos;
                  })) << "one box for the one failed open";
        EXPECT_EQ(L"Connected (with errors)", StatusText());
        DisconnectAndExpectIdle();
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_EQ(0, m_responder.CountCaptured("AbsoluteMove", 1));
    EXPECT_EQ("", m_responder.Errors());
}

// A camera that answers every request in 1.8 s, within the program's 2 s. A recall from the
// Tour/Preset bar is read back a moment later; while a GetStatus of it is owed, the user presses
// zoom in on the Lens panel for a moment and lets go. Right after that answer the zoom reaches
// the camera, and then its stop; nothing went out while an answer was owed. (From the owed
// GetStatus on the camera's time stands still, so that a loaded machine's late answer never
// counts as a time-out.)
TEST_F(OnvifCameraE2e, AShortZoomPressWhileAStatusReadIsOwedReachesTheCameraBeforeItsStop) {
    ZRN_Camera* camera = OpenSlowCamera("1.8");
    ASSERT_NE(nullptr, camera);
    {
        const size_t received = m_responder.Timeline("received ").size();
        PresetCommand(19, 33127);
        // A GetStatus after the recall that is not answered yet.
        const auto owedStatus = [&] {
            const std::vector<std::string> lines = m_responder.Timeline("received ");
            const std::vector<std::string> answered = m_responder.Timeline("answered ");
            for (size_t i = received; i < lines.size(); ++i) {
                if (lines[i].find(" GetStatus ") == std::string::npos) continue;
                const int n = RequestNumber(lines[i]);
                if (std::none_of(answered.begin(), answered.end(), [&](const std::string& a) { return RequestNumber(a) == n; }))
                    return n;
            }
            return 0;
        };
        int owed = 0;
        ASSERT_TRUE(Until([&] { return (owed = owedStatus()) > 0; }, 30000)) << m_responder.File("timeline.txt");
        FrozenCameraClock frozen;
        HoldLensButton(1028, 100);
        EXPECT_EQ(owed, owedStatus()) << "the press ended after the status answer; it was not made while a read was owed";

        // The requests received after the owed GetStatus: the zoom, then its stop.
        const auto after = [&] {
            std::vector<std::string> next;
            bool found = false;
            for (const std::string& line : m_responder.Timeline("received ")) {
                if (found) next.push_back(line);
                found = found || RequestNumber(line) == owed;
            }
            return next;
        };
        // The responder notes a request in its timeline before it stores the request's bytes.
        const auto stored = [&](const std::string& line) {
            return m_responder.Captured(RequestNumber(line)).find("Envelope>") != std::string::npos;
        };
        const auto twoMovesStored = [&] {
            const std::vector<std::string> next = after();
            int moves = 0;
            for (const std::string& line : next) moves += line.find(" ContinuousMove ") != std::string::npos;
            return moves >= 2 && stored(next[0]) && stored(next[1]);
        };
        ASSERT_TRUE(Until(twoMovesStored, 30000)) << m_responder.File("timeline.txt");
        const std::vector<std::string> next = after();
        for (size_t i = 0; i < 2; ++i)
            EXPECT_NE(std::string::npos, next[i].find(" ContinuousMove ")) << "request " << i << " after the status: " << next[i];
        EXPECT_GT(ZoomSpeed(m_responder.Captured(RequestNumber(next[0]))), 0.0)
            << "the first is not the zoom in: " << m_responder.Captured(RequestNumber(next[0]));
        EXPECT_EQ(0.0, ZoomSpeed(m_responder.Captured(RequestNumber(next[1]))))
            << "the second is not the stop: " << m_responder.Captured(RequestNumber(next[1]));
        const std::vector<std::string> piled = m_responder.SentWhileWaiting();
        EXPECT_TRUE(piled.empty()) << piled.size() << " requests, the first: " << piled.front();
    }
    ASSERT_TRUE(m_responder.Remove("slow"));
    EXPECT_TRUE(Until([&] { return !camera->IsBusy() && camera->GetChildCount() == 0; }, 30000));
    EXPECT_TRUE(m_boxes->Texts().empty()) << QString::fromStdWString(m_boxes->Texts().front()).toStdString();
    EXPECT_EQ("", m_responder.Errors());
    DisconnectAndExpectIdle();
}

// A slow camera: its answers come 3 s or 8 s after each request, in order on their connection as
// every HTTP/1.1 server answers, while the program waits 2 s. The user recalls a preset from the
// Tour/Preset bar: each try of the recall goes out on a connection of its own once the one before
// timed out, nothing goes out while an answer is owed, and the box tells the recall as failed by
// its time-out (no late answer completed it). Once the camera answers in time again, a zoom in
// from the Lens panel goes out and is answered, the positions are read from the camera's own
// status answers, and the status bar shows the camera connected.
TEST_F(OnvifCameraE2e, ASlowCamerasLateAnswersCompleteNoOtherCommand) {
    ZRN_Camera* camera = OpenSlowCamera();
    ASSERT_NE(nullptr, camera);
    const size_t received = m_responder.Timeline("received ").size();

    PresetCommand(19, 33127);
    const auto boxWith = [&](const wchar_t* text) {
        for (const std::wstring& box : m_boxes->Texts())
            if (box.find(text) != std::wstring::npos) return box;
        return std::wstring();
    };
    ASSERT_TRUE(Until([&] { return !boxWith(L"moving the device to the preset position").empty(); }, 60000))
        << "the recall's failure was not told";
    const std::wstring box = boxWith(L"moving the device to the preset position");
    EXPECT_NE(std::wstring::npos, box.find(L"ZRN_STATUS_TIME_OUT")) << QString::fromStdWString(box).toStdString();
    // Its tries, each on a connection of its own.
    std::set<std::string> connections;
    int recalls = 0;
    const std::vector<std::string> lines = m_responder.Timeline("received ");
    for (size_t i = received; i < lines.size(); ++i) {
        if (lines[i].find(" GotoPreset ") == std::string::npos) continue;
        ++recalls;
        connections.insert(lines[i].substr(lines[i].find(" connection ")));
    }
    EXPECT_EQ(3, recalls);
    EXPECT_EQ(3u, connections.size());

    // The camera answers in time again.
    ASSERT_TRUE(m_responder.Remove("slow"));
    const int moves = m_responder.CountCaptured("ContinuousMove", 1);
    const auto zoomed = [&] { return m_responder.CountCaptured("ContinuousMove", 1) > moves; };
    HoldLensButton(1028, 300, zoomed);
    EXPECT_TRUE(Until(zoomed, 10000)) << "the zoom did not go out";
    ExpectPositionsReadAgainAndConnected(camera);
    EXPECT_EQ(1u, std::count_if(m_boxes->Texts().begin(), m_boxes->Texts().end(), [](const std::wstring& text) {
                  return text.find(L"An error occurred") != std::wstring::npos;
              })) << "only the recall failed";
    // Nothing went out while the program still waited for an answer.
    const std::vector<std::string> piled = m_responder.SentWhileWaiting();
    EXPECT_TRUE(piled.empty()) << piled.size() << " requests, the first: " << piled.front();
    EXPECT_EQ("", m_responder.Errors());
    DisconnectAndExpectIdle();
}

// A slow camera, as above: the user zooms in from the Lens panel and lets go. The program sends
// the move again itself after each time-out, ten times in all, each send one request on a
// connection of its own and, from the release on, the stop, so that the camera does not go on
// zooming; then a box tells the move as failed by its time-out. Nothing of it is left to go out
// again: once the camera answers in time, the positions are read from its answers and no move
// went out after the box.
TEST_F(OnvifCameraE2e, ASlowCamerasZoomGoesOutTenTimesAndIsToldAsFailed) {
    ZRN_Camera* camera = OpenSlowCamera();
    ASSERT_NE(nullptr, camera);
    const size_t received = m_responder.Timeline("received ").size();

    const int moves = m_responder.CountCaptured("ContinuousMove", 1);
    const auto zoomed = [&] { return m_responder.CountCaptured("ContinuousMove", 1) > moves; };
    HoldLensButton(1028, 300, zoomed);
    ASSERT_FALSE(HasFailure());
    const auto boxWith = [&](const wchar_t* text) {
        for (const std::wstring& box : m_boxes->Texts())
            if (box.find(text) != std::wstring::npos) return box;
        return std::wstring();
    };
    ASSERT_TRUE(Until([&] { return !boxWith(L"An error occurred while moving the device").empty(); }, 90000))
        << "the zoom's failure was not told";
    const std::wstring box = boxWith(L"An error occurred while moving the device");
    EXPECT_NE(std::wstring::npos, box.find(L"ZRN_STATUS_TIME_OUT")) << QString::fromStdWString(box).toStdString();

    // The sends of the move, each on a connection of its own: the zoom in first, the stop last.
    std::vector<std::string> sends;
    std::set<std::string> connections;
    const std::vector<std::string> lines = m_responder.Timeline("received ");
    for (size_t i = received; i < lines.size(); ++i) {
        if (lines[i].find(" ContinuousMove ") == std::string::npos) continue;
        sends.push_back(m_responder.Captured(std::stoi(lines[i].substr(9))));
        connections.insert(lines[i].substr(lines[i].find(" connection ")));
    }
    EXPECT_EQ(10u, sends.size());
    EXPECT_EQ(sends.size(), connections.size());
    ASSERT_FALSE(sends.empty());
    EXPECT_GT(ZoomSpeed(sends.front()), 0.0) << sends.front();
    EXPECT_EQ(0.0, ZoomSpeed(sends.back())) << "the last send is not the stop: " << sends.back();

    // The camera answers in time again.
    ASSERT_TRUE(m_responder.Remove("slow"));
    ExpectPositionsReadAgainAndConnected(camera);
    EXPECT_EQ(moves + static_cast<int>(sends.size()), m_responder.CountCaptured("ContinuousMove", 1))
        << "a move went out after the box";
    EXPECT_EQ(1u, std::count_if(m_boxes->Texts().begin(), m_boxes->Texts().end(), [](const std::wstring& text) {
                  return text.find(L"An error occurred") != std::wstring::npos;
              })) << "one box for the one failed move";
    const std::vector<std::string> piled = m_responder.SentWhileWaiting();
    EXPECT_TRUE(piled.empty()) << piled.size() << " requests, the first: " << piled.front();
    EXPECT_EQ("", m_responder.Errors());
    DisconnectAndExpectIdle();
}

}  // namespace
