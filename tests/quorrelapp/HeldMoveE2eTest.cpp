// The controls that move a camera while they are held, through the program's own start-up with an
// ONVIF camera (tests/peers/onvif_responder.py on loopback): the left button pressed on the
// joystick pad, on the pad panel's zoom-in button and on the Lens panel's zoom-in button, as the
// window system delivers it (the press reaches the panel's host too, which moves the keyboard
// focus on a press of its own). The move goes out at the press, nothing stops it while the button
// is held (the pad also dragged to a faster speed), and the stop goes out at the release, or when
// another window takes the focus from the held pad.
#include <gtest/gtest.h>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "camera/Camera.h"
#include "onvifcam/OnvifResponder.h"

namespace {

// A ContinuousMove the camera received: its request number and its speeds (pan, and zoom where
// the request held one).
struct HeldMoveRequest {
    int number = 0;
    bool panTilt = false;
    double pan = 0.0;
    bool zoom = false;
    double zoomSpeed = 0.0;
};

// The number of the attribute x in the element of the local name given (after its prefix).
bool ReadSpeed(const std::string& text, const std::string& element, double& value) {
    const size_t at = text.find(":" + element + " ");
    if (at == std::string::npos) return false;
    const size_t end = text.find('>', at);
    const size_t x = text.find(" x=\"", at);
    if (x == std::string::npos || x > end) return false;
    value = std::strtod(text.c_str() + x + 4, nullptr);
    return true;
}

class HeldMoveE2e : public QuorrelE2eFixture {
protected:
    // The ContinuousMove requests the camera received from the n-th request on, in order.
    std::vector<HeldMoveRequest> Moves(int from) const {
        std::vector<HeldMoveRequest> moves;
        for (int n = from; n <= m_responder.CountCaptured(); ++n) {
            const std::string text = m_responder.Captured(n);
            if (text.find("ContinuousMove") == std::string::npos) continue;
            HeldMoveRequest move;
            move.number = n;
            move.panTilt = ReadSpeed(text, "PanTilt", move.pan);
            move.zoom = ReadSpeed(text, "Zoom", move.zoomSpeed);
            moves.push_back(move);
        }
        return moves;
    }
    static std::string MovesText(const std::vector<HeldMoveRequest>& moves) {
        std::string text;
        for (const HeldMoveRequest& m : moves)
            text += "\n  request " + std::to_string(m.number) + (m.panTilt ? " pan " + std::to_string(m.pan) : "") +
                    (m.zoom ? " zoom " + std::to_string(m.zoomSpeed) : "");
        return text;
    }

    // The left button as the window system gives it: to the window, at the point of the widget.
    static void Mouse(QTest::MouseAction action, QWidget* widget, const QPoint& at) {
        QWindow* window = widget->window()->windowHandle();
        ASSERT_NE(nullptr, window);
        const QPoint inWindow = window->mapFromGlobal(widget->mapToGlobal(at));
        if (action == QTest::MouseMove)
            QTest::mouseMove(window, inWindow);
        else if (action == QTest::MousePress)
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow);
        else
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    }

    // The camera's queue has sent all it had (a stop the press caused would have gone by now).
    bool Idle(ZRN_Camera* camera) const { return !camera->IsBusy() && camera->GetChildCount() == 0; }

    onviftest::OnvifResponder m_responder;
};

}  // namespace

TEST_F(HeldMoveE2e, AHeldControlMovesTheCameraUntilItsReleaseAndThePadFollowsADrag) {
    ASSERT_TRUE(m_responder.Start());
    StartProgram();
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(m_responder.Port());
    ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(12, address, 1)));
    ExpectOpen(address + L" ONVIF/TCP");
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    ASSERT_TRUE(Until([&] { return Idle(camera) && camera->CountPendingStates() == 0; }, 30000));
    ShowPanel(130);
    auto* joystick = FindPanel<ZRN_PanTiltDialog>();
    auto* lens = FindPanel<ZRN_LensDialog>();
    ASSERT_NE(nullptr, joystick);
    ASSERT_NE(nullptr, lens);
    ZRN_PanTiltWindow* pad = joystick->GetPad();
    const QPoint centre = pad->rect().center();
    const int reach = std::min(45, pad->width() / 2 - 2);
    ASSERT_GT(reach, 10) << "the pad is " << pad->width() << " px wide";
    // The user works in the active window: the focus moves there as it does on the screen.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));

    const struct {
        const char* what;
        QWidget* control;
        QPoint at;
        bool zoom;       // a zoom button: its move and stop are the zoom's, else the pan's
        QPoint dragTo;   // the pad: dragged further right while held
    } cases[] = {
        {"the pad", pad, centre + QPoint(reach / 2, 0), false, centre + QPoint(reach, 0)},
        {"the pad panel's zoom in", joystick->GetDlgItem(1028), QPoint(), true, QPoint()},
        {"the Lens panel's zoom in", lens->GetDlgItem(1028), QPoint(), true, QPoint()},
    };
    for (const auto& held : cases) {
        SCOPED_TRACE(held.what);
        ASSERT_NE(nullptr, held.control);
        ASSERT_TRUE(Until([&] { return held.control->isVisible() && held.control->isEnabled(); }, 10000));
        const QPoint at = held.at.isNull() ? held.control->rect().center() : held.at;
        const int from = m_responder.CountCaptured() + 1;
        const auto speed = [&](const HeldMoveRequest& m) { return held.zoom ? m.zoomSpeed : m.pan; };
        const auto moving = [&](const HeldMoveRequest& m) { return (held.zoom ? m.zoom : m.panTilt) && speed(m) > 0.0; };
        const auto stopped = [&](const HeldMoveRequest& m) { return (held.zoom ? m.zoom : m.panTilt) && speed(m) == 0.0; };
        const auto count = [&](const std::function<bool(const HeldMoveRequest&)>& which) {
            int n = 0;
            for (const HeldMoveRequest& m : Moves(from)) n += which(m) ? 1 : 0;
            return n;
        };

        Mouse(QTest::MousePress, held.control, at);
        ASSERT_TRUE(Until([&] { return count(moving) > 0; }, 10000)) << "no move at the press" << MovesText(Moves(from));
        ASSERT_TRUE(Until([&] { return Idle(camera); }, 10000));
        EXPECT_EQ(0, count(stopped)) << "stopped while held" << MovesText(Moves(from));
        if (!held.dragTo.isNull()) {
            // Dragged further from the centre: the camera turns faster, and goes on.
            const std::vector<HeldMoveRequest> before = Moves(from);
            const double first = speed(before.back());
            Mouse(QTest::MouseMove, held.control, held.dragTo);
            EXPECT_TRUE(Until([&] { return !Moves(from).empty() && speed(Moves(from).back()) > first; }, 10000))
                << "the drag did not turn the camera faster" << MovesText(Moves(from));
            ASSERT_TRUE(Until([&] { return Idle(camera); }, 10000));
            EXPECT_EQ(0, count(stopped)) << "stopped while dragged" << MovesText(Moves(from));
        }

        Mouse(QTest::MouseRelease, held.control, held.dragTo.isNull() ? at : held.dragTo);
        ASSERT_TRUE(Until([&] { return count(stopped) > 0; }, 10000)) << "no stop at the release" << MovesText(Moves(from));
        ASSERT_TRUE(Until([&] { return Idle(camera); }, 10000));
        const std::vector<HeldMoveRequest> moves = Moves(from);
        EXPECT_TRUE(stopped(moves.back())) << "the stop is not the last move" << MovesText(moves);
        EXPECT_EQ(1, count(stopped)) << MovesText(moves);
    }

    // The pad held while another window takes the focus: the drag ends there, with its stop.
    const int from = m_responder.CountCaptured() + 1;
    Mouse(QTest::MousePress, pad, centre + QPoint(reach, 0));
    ASSERT_TRUE(Until([&] { return !Moves(from).empty(); }, 10000)) << "no move at the press";
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(Until([&] { return !Moves(from).empty() && Moves(from).back().panTilt && Moves(from).back().pan == 0.0; },
                      10000))
        << "the pad went on moving the camera without the focus" << MovesText(Moves(from));
    Mouse(QTest::MouseRelease, pad, centre + QPoint(reach, 0));
    EXPECT_EQ("", m_responder.Errors());
    DisconnectAndExpectIdle();
}
