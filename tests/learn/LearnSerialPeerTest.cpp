/*
 * Learns one serial link whose far end is a simulated camera on a pty pair, and checks which
 * camera object comes out. SetUp fills the factories and camera classes and opens the pair; a test
 * then starts its far camera on side B, and Learn runs a one-record list against side A and blocks
 * until the sequence ends. The results stay in the learn sequence, which m_root holds, so a found
 * camera has to be taken before the next Learn or TearDown releases it. A taken camera belongs to
 * the test, which deletes it.
 */
#include <gtest/gtest.h>
#include <typeinfo>
#include "CohuFarCamera.h"
#include "HitachiFarCamera.h"
#include "LearnTestSupport.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraClasses.h"
#include "cameras/CameraCorvane.h"
#include "cameras/CameraHitachi454R.h"
#include "cameras/CameraHitachi654R.h"
#include "cameras/CameraHitachiDisc220.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "cohu/MessageCohu.h"
#include "comm/CameraCommParams.h"
#include "core/Clock.h"
#include "core/TextHelpers.h"
#include "hitachi/MessageHitachi454R.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"

using namespace learntest;

namespace {

std::wstring ModelText(int32_t model) {
    std::wstring text;
    CameraModelText(text, model);
    return text;
}

// A learn of one serial link against a far camera on a socat pty pair.
class LearnSerialPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZRN_MessageHitachi454R::RegisterFactoryRows();
        ZRN_MessageCohu::RegisterFactoryRows();
        ZRN_RegisterCameraClasses();
        ZRN_MessageSequenceUnsupported::Register();
        // A fatal failure in SetUp makes gtest skip the test body, so no learn runs without a pty
        // pair.
        ASSERT_TRUE(m_pair.Start());
        // The learn runs at the camera's own pace: a block camera's reply has 620 ms (the
        // protocol's 120 ms and the record's 500 ms more), a Cohu camera's 704 ms. Sped up ten
        // times that was 62 ms, which a loaded machine takes for passing a reply on: the reply
        // came after its time-out, the probe went again and the camera was not found.
    }
    void TearDown() override {
        // LEARN_DUMP counts as set even when it is empty; the log is printed for a failed test
        // alone.
        if (HasFailure() && getenv("LEARN_DUMP")) {
            for (const auto& t : m_log.Texts()) fprintf(stderr, "%ls\n", t.c_str());
        }
        // Ends a sequence that is still running and drains the worker while the pty pair and the
        // log capture still exist.
        m_root.Release();
        ZRN_Clock::Reset();
    }
    // Returns the end status of the sequence, or -1 when it has not ended after 60 seconds of real
    // time.
    int32_t Learn(int32_t protocol) {
        // Root keeps a single sequence pointer; a second Start without this release would
        // overwrite it and leave the earlier sequence unreleased.
        m_root.Release();
        ZRN_LearnDeviceList list;
        // Transport type 2 makes Record use the address text as the link name too. The 500 is the
        // extra time that the block camera test reads back from the found camera.
        list.AddDevice(Record(m_pair.WideA(), protocol, 2, 0, 0, 500));
        m_learn = new ZRN_MessageSequenceLearn;
        m_learn->SetDevices(list);
        m_root.Start(m_learn);
        return m_root.Wait();
    }

    LogCapture m_log;
    SocatPtyPair m_pair;
    Root m_root;
    ZRN_MessageSequenceLearn* m_learn = nullptr;
};

TEST_F(LearnSerialPeer, BlockCamerasByModelAndType) {
    hitachitest::FarBlockCamera far;
    ASSERT_TRUE(far.Start(m_pair.B()));
    const struct {
        uint8_t model, type;
        const std::type_info* cameraClass;  // null: no camera
        int32_t modelType;
        const wchar_t* line;
    } rows[] = {
        {65, 1, &typeid(ZRN_CameraHitachi454R), 1, L""},
        {128, 4, &typeid(ZRN_CameraHitachi654R), 2, L""},
        {225, 132, &typeid(ZRN_CameraHitachiDisc220), 11, L""},
        {128, 8, nullptr, 0, L"LearnLink found ZOV Internal Camera with unsupported version '08'"},
        {65, 2, nullptr, 0, L""},
        {0x10, 0x20, nullptr, 0, L"LearnLink found invalid ZOV Internal Camera model 0x10  type 0x20"},
    };
    for (const auto& r : rows) {
        m_log.Clear();
        far.SetByteRegister(0xE1ED, r.model);
        far.SetByteRegister(0xE1EE, r.type);
        // A link without a usable camera still ends with ZRN_STATUS_OK, so a refusal shows in the
        // found count and, for some rows, in the log.
        EXPECT_EQ(ZRN_STATUS_OK, Learn(2)) << int(r.model) << "/" << int(r.type);
        if (*r.line) {
            EXPECT_EQ(1u, m_log.Count(r.line)) << int(r.model);
        }
        if (!r.cameraClass) {
            EXPECT_EQ(0u, m_learn->GetFoundCount()) << int(r.model);
            continue;
        }
        ASSERT_EQ(1u, m_learn->GetFoundCount()) << int(r.model);
        ZRN_Camera* camera = m_learn->TakeFoundCamera();
        EXPECT_EQ(*r.cameraClass, typeid(*camera)) << int(r.model);
        EXPECT_EQ(r.modelType, camera->GetModelType());
        EXPECT_EQ(L"<Unnamed> " + ModelText(r.modelType), camera->GetDeviceProperties()->GetDeviceName());
        EXPECT_EQ(500u, camera->GetCommParams()->GetExtraTime());
        EXPECT_EQ(m_pair.WideA(), camera->GetCommParams()->GetAddress().GetRawText());
        delete camera;
    }
}

TEST_F(LearnSerialPeer, CohuCameraWithModelAndVersion) {
    cohutest::FarCamera far;
    ASSERT_TRUE(far.StartSerial(m_pair.B()));
    ASSERT_EQ(ZRN_STATUS_OK, Learn(6));
    ASSERT_EQ(1u, m_learn->GetFoundCount());
    ZRN_Camera* camera = m_learn->TakeFoundCamera();
    EXPECT_EQ(typeid(ZRN_CameraCorvane), typeid(*camera));
    EXPECT_EQ(6, camera->GetProtocol());
    EXPECT_EQ(6, camera->GetModelType());
    EXPECT_EQ(L"<Unnamed> " + ModelText(6), camera->GetDeviceProperties()->GetDeviceName());
    EXPECT_EQ(L"CV390P-H.264", camera->GetDeviceText());
    EXPECT_EQ(5, camera->GetVersion(1).m_major);
    EXPECT_EQ(1u, m_log.Count(L"LearnLink found 1 devices on link"));
    delete camera;
}

}  // namespace
