/*
 * Gives a test one camera on the recording protocol and the means to steer its link. OpenCamera
 * runs the open to its end and clears the record, so a test sees just its own messages. Block
 * holds the link so that commands pile up, Unblock lets them go, and SentWithId shows what went
 * out.
 */
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "CameraTestSupport.h"

namespace cameratest {

// A camera on the recording codec, opened, with the codec's record cleared.
class CameraFixture : public testing::Test {
protected:
    void SetUp() override {
        RegisterProtocols();
        Recorder::Get().Reset();
    }
    void TearDown() override {
        // Held messages are let go first, and the Recorder is reset only after the camera is gone.
        Recorder::Get().ReleaseAll();
        m_camera.reset();
        Recorder::Get().Reset();
    }

    TestCamera& MakeCamera(int32_t protocol = kRecordingProtocol, int32_t model = 8) {
        // This destroys the camera made before, so references to it are invalid from here on.
        m_camera = std::make_unique<TestCamera>(protocol, model);
        return *m_camera;
    }
    TestCamera& OpenCamera(int32_t model = 8, std::vector<int32_t> features = {}) {
        TestCamera& camera = MakeCamera(kRecordingProtocol, model);
        camera.m_acceptedModel = model;
        camera.GiveFeatures(std::move(features));
        EXPECT_EQ(ZRN_STATUS_OK, camera.SetModelType(model));
        EXPECT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
        Recorder::Get().ClearSends();
        return camera;
    }
    // Holds the link with a tour start queued on the camera; what follows waits behind it.
    void Block(TestCamera& camera) {
        Recorder::Get().SetHold(true);
        ZRN_Message* blocker = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&camera, ZRN_MESSID_TOUR_START, 0, blocker));
        ASSERT_EQ(ZRN_STATUS_OK, camera.QueueMessage(blocker));
        ASSERT_TRUE(WaitUntil([] { return Recorder::Get().HeldCount() == 1; }));
        // Drops the blocker's own send, so a test's counts begin after it.
        Recorder::Get().ClearSends();
    }
    void Unblock(TestCamera& camera) {
        Recorder::Get().ReleaseAll();
        ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); }));
    }
    // Waits until the camera has nothing in flight.
    void Settle(TestCamera& camera) { ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); })); }

    static std::vector<Sent> SentWithId(uint32_t id) {
        std::vector<Sent> out;
        for (const Sent& s : Recorder::Get().Sends())
            if (s.id == id) out.push_back(s);
        return out;
    }
    static size_t CountSent(uint32_t id) { return SentWithId(id).size(); }

    std::unique_ptr<TestCamera> m_camera;
};

}  // namespace cameratest
