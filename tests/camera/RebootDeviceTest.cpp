// The reboot a device side carries out once its answer to a reset request went out.
#include <gtest/gtest.h>
#include "CameraTestSupport.h"
#include "camera/MessageCallbackRebootDevice.h"

using namespace cameratest;

namespace {

class PlainCamera : public ZRN_Camera {
public:
    PlainCamera() : ZRN_Camera(6, 3) { SetCameraParameters(new ZRN_CameraParametersCorvane); }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

}  // namespace

TEST(RebootDevice, PostedOnceWhenTheAnswerWasWritten) {
    struct Row {
        int32_t phase;
        uint32_t percent;
        bool posts;
    };
    // Phase 0 at 100 percent is the one row that hands the task over; phase 1 at 100 and phase 0
    // at 50 leave it with the callback.
    const Row rows[] = {{1, 100, false}, {0, 50, false}, {0, 100, true}};
    for (const Row& row : rows) {
        PlainCamera camera;
        ZRN_MessageCallbackRebootDevice callback(&camera, 1000);
        callback.OnProgress(0, ZRN_STATUS_OK, row.phase, 0, row.percent);
        // The same report comes twice: in the posting row the task has already left the callback,
        // and the second call has to cope with that.
        callback.OnProgress(0, ZRN_STATUS_OK, row.phase, 0, row.percent);
        DrainWorker();
        EXPECT_EQ(row.posts, !callback.HasTask());
        EXPECT_EQ(row.posts, camera.IsAcceptMotorBoardReset());
        camera.Close();
        DrainWorker();
    }
}

TEST(RebootDevice, DestroyedBeforeTheAnswerRebootsNothing) {
    PlainCamera camera;
    {
        // The inner scope ends the callback while it still holds its task, so the drained worker
        // finds no reboot to run.
        ZRN_MessageCallbackRebootDevice callback(&camera, 1000);
        EXPECT_TRUE(callback.HasTask());
    }
    DrainWorker();
    EXPECT_FALSE(camera.IsAcceptMotorBoardReset());
    // The bounds work in either order: 3 rises to 7, 30 falls to 9, and 8 stays.
    EXPECT_EQ(7u, ClampToRange(3, 9, 7));
    EXPECT_EQ(9u, ClampToRange(30, 7, 9));
    EXPECT_EQ(8u, ClampToRange(8, 9, 7));
    camera.Close();
    DrainWorker();
}
