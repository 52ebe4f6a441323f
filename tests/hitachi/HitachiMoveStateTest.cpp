// Zoom steps of a block camera opened through its own scheduler, against the far block camera on a
// pty pair: a step from a zoom the camera did not report does not go out and leaves nothing
// behind for the next command.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include "HitachiCameraHarness.h"
#include "camera/MessageIds.h"
#include "core/Clock.h"
#include "support/LogCapture.h"

using namespace hitachitest;

namespace {

constexpr int32_t kBlockZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;
constexpr int32_t kBlockFocus = ZRN_CameraParameters::ZRN_AXIS_FOCUS;

// Polls until the condition holds, for at most thirty real seconds.
bool BlockEventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        DrainWorker();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The writes among the requests the far camera took (letters W and w).
std::vector<std::string> BlockWrites(FarBlockCamera& far) {
    std::vector<std::string> out;
    for (const std::string& r : far.Requests())
        if (r.size() > 1 && (r[1] == 'W' || r[1] == 'w')) out.push_back(r);
    return out;
}

class HitachiMoveStatePeer : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera's reads after a move come a tenth of a second later, its idle re-read of a
        // position at read error after two seconds.
        ZRN_Clock::SetScale(10);
        m_log.Log().SetCategoryMask(0x3FFFF);
        Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_FOCUS});
    }
    void TearDown() override {
        if (!HasFailure()) return;
        for (const std::wstring& line : m_log.Texts()) fprintf(stderr, "log: %ls\n", line.c_str());
    }
    HitachiCamera& Camera() { return m_linked.Camera(); }
    ZRN_CameraAxisState& Axis(int32_t axis) { return m_linked.Params().GetAxis(axis); }
    bool Idle() { return !Camera().IsBusy() && Camera().GetChildCount() == 0; }
    bool Settled(int32_t axis) { return Idle() && Axis(axis).m_mode == 0; }
    // Links the camera to a far block camera that answers everything but the read of its zoom,
    // and waits until the open has read the camera and left the zoom at read error.
    void OpenWithTheZoomUnanswered() {
        m_linked.Far().SetReadUnanswered(FarBlockCamera::ZOOM_POSITION, true);
        ASSERT_TRUE(m_linked.Link());
        ASSERT_EQ(ZRN_STATUS_OK, Camera().ProcessPending());
        ASSERT_TRUE(BlockEventually([&] {
            return Camera().IsReadingFinished() && Idle() &&
                   Axis(kBlockZoom).m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
        })) << "zoom read " << Axis(kBlockZoom).m_readState;
    }

    LogCapture m_log;
    LinkedCamera m_linked{1};
};

// A far block camera that answers everything but the read of its zoom position: a zoom step is
// refused (it would start from a zoom the camera did not report), writes nothing and ends the
// list with the zoom's read state. Once the camera answers the zoom again and it was read, the
// user's next command (the focus, far and stop) sends only its own keys, and the refusal is not
// logged again.
TEST_F(HitachiMoveStatePeer, ARefusedZoomStepIsNotSentWithTheNextCommand) {
    const std::wstring refusal = L"the zoom position was not read from the camera; its move is not sent";
    FarBlockCamera& far = m_linked.Far();
    OpenWithTheZoomUnanswered();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(Camera().IsPositionKnown(kBlockZoom));
    const uint16_t zoom = far.Word(FarBlockCamera::ZOOM_POSITION);
    far.ClearReadings();

    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kBlockZoom, 2, 0, 300));
    ASSERT_TRUE(BlockEventually([&] { return m_log.Count(refusal) == 1 && Settled(kBlockZoom); }))
        << "mode " << Axis(kBlockZoom).m_mode << " write " << Axis(kBlockZoom).m_writeState;
    EXPECT_TRUE(BlockWrites(far).empty());
    EXPECT_EQ(zoom, far.Word(FarBlockCamera::ZOOM_POSITION));
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, Axis(kBlockZoom).m_writeState.load());
    EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS, Axis(kBlockZoom).m_writeState.load());

    // The camera answers the zoom again: the controller reads it by itself while idle.
    far.SetReadUnanswered(FarBlockCamera::ZOOM_POSITION, false);
    ASSERT_TRUE(BlockEventually([&] { return Camera().IsPositionKnown(kBlockZoom) && Idle(); }));
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kBlockFocus, 4, 0xFFFF, 0));
    ASSERT_TRUE(BlockEventually([&] { return Idle(); }));
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kBlockFocus, 1, 0, 0));
    ASSERT_TRUE(BlockEventually([&] { return Settled(kBlockFocus); }));
    EXPECT_EQ((std::vector<int>{0xA9, 0xFE}), far.KeyWrites()) << "the refused step went out with the focus";
    EXPECT_EQ(2u, BlockWrites(far).size());
    EXPECT_EQ(zoom, far.Word(FarBlockCamera::ZOOM_POSITION));
    EXPECT_EQ(1u, m_log.Count(refusal)) << "the refusal came again with a later command";
}

// A continuous focus and its stop on a camera that does not answer the read of its zoom: the zoom,
// which no answer gave, stays unknown; the camera keeps reading it while idle, and a zoom step is
// still refused.
TEST_F(HitachiMoveStatePeer, AContinuousMoveMarksNoAxisReadThatNoAnswerGave) {
    const std::wstring refusal = L"the zoom position was not read from the camera; its move is not sent";
    FarBlockCamera& far = m_linked.Far();
    OpenWithTheZoomUnanswered();
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kBlockFocus, 4, 0xFFFF, 0));
    ASSERT_TRUE(BlockEventually([&] { return Idle(); }));
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kBlockFocus, 1, 0, 0));
    ASSERT_TRUE(BlockEventually([&] { return Settled(kBlockFocus); }));
    // Idle again: the camera reads the failed zoom again at the idle pace.
    const size_t again = m_log.Count(L"Reading axis 2 again while the camera is idle");
    ASSERT_TRUE(BlockEventually([&] { return m_log.Count(L"Reading axis 2 again while the camera is idle") > again; }));
    EXPECT_FALSE(Camera().IsPositionKnown(kBlockZoom));
    EXPECT_NE(ZRN_STATUS_OK, Axis(kBlockZoom).m_readState.load());

    ASSERT_TRUE(BlockEventually([&] { return Idle(); }));
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, Camera().MoveAxis(kBlockZoom, 2, 0, 300));
    ASSERT_TRUE(BlockEventually([&] { return m_log.Count(refusal) == 1 && Settled(kBlockZoom); }));
    EXPECT_TRUE(BlockWrites(far).empty());
}

}  // namespace
