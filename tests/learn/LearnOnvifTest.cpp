/*
 * Learns one ONVIF record and checks the outcome: a camera with the data the responder was given,
 * a camera that keeps this data through a later read, or a failure when connect is off. The
 * responder must be started before a connect, since it supplies the port, and the found camera
 * then belongs to the test.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "LearnTestSupport.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraClasses.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "comm/CameraCommParams.h"
#include "core/TextHelpers.h"
#include "http/HttpTestSupport.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifcam/OnvifResponder.h"
#include "support/LogCapture.h"

using namespace learntest;

namespace {

// A connect over ONVIF against tests/peers/onvif_responder.py on loopback.
class LearnOnvifPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZRN_MessageOnvif::RegisterFactoryRows();
        ZRN_RegisterCameraClasses();
        ZRN_MessageSequenceUnsupported::Register();
    }
    bool StartResponder(const std::vector<std::string>& options) {
        if (!m_responder.Start(options)) return false;
        m_port = m_responder.Port();
        return true;
    }
    // Builds a fresh sequence for a single record of protocol 12, waits for it and gives its final
    // status; m_learn stays set so that a test can ask it for the cameras.
    int32_t Learn(uint8_t connect) {
        ZRN_LearnDeviceList list;
        list.AddDevice(Record(L"127.0.0.1:" + std::to_wstring(m_port), 12, 1, connect));
        m_learn = new ZRN_MessageSequenceLearn;
        m_learn->SetDevices(list);
        m_root.Start(m_learn);
        return m_root.Wait();
    }

    LogCapture m_log;
    onviftest::OnvifResponder m_responder;
    int m_port = 0;
    // Members are destroyed in reverse order, so the root goes before the responder and the log
    // capture.
    Root m_root;
    ZRN_MessageSequenceLearn* m_learn = nullptr;
};

TEST_F(LearnOnvifPeer, ConnectMakesTheCameraWithModelMacSerialAndVersion) {
    ASSERT_TRUE(StartResponder({"--info", "Model=Corvane CV390P-H.264 HD", "--info",
                                "FirmwareVersion=2.7.0.r 2014/09/24 00:00:00", "--info", "SerialNumber=SN-42"}));
    ASSERT_EQ(ZRN_STATUS_OK, Learn(1));
    ASSERT_EQ(1u, m_learn->GetFoundCount());
    ZRN_Camera* camera = m_learn->TakeFoundCamera();
    std::wstring modelText;
    CameraModelText(modelText, 9);
    EXPECT_EQ(12, camera->GetProtocol());
    EXPECT_EQ(9, camera->GetModelType());
    EXPECT_EQ(L"<Unnamed> " + modelText, camera->GetDeviceProperties()->GetDeviceName());
    EXPECT_EQ(L"00-0A-0B-0C-0D-0E", camera->GetMacAddress().ToString());
    std::wstring serial;
    camera->GetSerialNumber(serial);
    EXPECT_EQ(L"SN-42", serial);
    // Major 2 comes from the start of the firmware text, 2.7.0.r.
    EXPECT_EQ(2, camera->GetVersion(1).m_major);
    EXPECT_NE(nullptr, camera->GetCommParams()->GetTransport());
    delete camera;
}

// The camera found keeps its model and the serial number that the search read through the connect
// (which resets its states) and the open, where the serial number cannot be read again over ONVIF.
TEST_F(LearnOnvifPeer, TheSerialNumberFoundStaysThroughConnectAndOpen) {
    ASSERT_TRUE(StartResponder({"--info", "Model=Corvane CV390P-H.264 HD", "--info", "SerialNumber=SN-42"}));
    ASSERT_EQ(ZRN_STATUS_OK, Learn(1));
    ASSERT_EQ(1u, m_learn->GetFoundCount());
    std::unique_ptr<ZRN_Camera> camera(m_learn->TakeFoundCamera());
    ASSERT_EQ(ZRN_STATUS_OK, camera->ResetReadStates());
    ASSERT_EQ(ZRN_STATUS_OK, camera->ProcessPending());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Finished reading is not enough: the camera must also be idle and without children. The
    // deadline of 30 seconds keeps a stuck read from holding this loop forever, and the assertion
    // after it then reports the read.
    while (!(camera->IsReadingFinished() && !camera->IsBusy() && camera->GetChildCount() == 0) &&
           std::chrono::steady_clock::now() < end) {
        zrntest::DrainWorker();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(camera->IsReadingFinished());
    std::wstring serial;
    EXPECT_EQ(ZRN_STATUS_OK, camera->GetSerialNumber(serial));
    EXPECT_EQ(L"SN-42", serial);
    EXPECT_EQ(9, camera->GetModelType());
    EXPECT_EQ(L"main", camera->GetCommParams()->GetOnvifProfileToken());
    // The camera is closed and the worker drained while the camera still exists, since the
    // unique_ptr deletes it at the end of the test.
    camera->Close();
    zrntest::DrainWorker();
}

TEST_F(LearnOnvifPeer, LearnWithoutDiscoveryEndsWithOperationFailed) {
    m_port = 9;  // nothing is sent
    // Connect 0 takes the discovery path, which fails without a camera; m_learn can still be asked
    // for its count.
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, Learn(0));
    EXPECT_EQ(1u, m_log.Count(L"WS-Discovery learn is not implemented"));
    EXPECT_EQ(0u, m_learn->GetFoundCount());
}

}  // namespace
