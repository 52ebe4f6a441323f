/*
 * Serves a one-row module table from a local agent, learns it as a single record and checks the
 * camera that results. The factory rows and camera classes are registered before the learn starts,
 * and the found camera is taken only after the wait has returned.
 */
#include <gtest/gtest.h>
#include <memory>
#include "LearnTestSupport.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "cameras/CameraClasses.h"
#include "cameras/CameraCorvane.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "comm/CameraCommParams.h"
#include "core/TextHelpers.h"
#include "ntcip/NtcipTestSupport.h"
#include "support/LogCapture.h"

using namespace learntest;

namespace {

// An NTCIP learn against snmpd started unprivileged on 127.0.0.1 with the module table of one
// camera (numeric OIDs only).
TEST(LearnNtcipPeer, SnmpdModuleTableBecomesTheCamera) {
    LogCapture log;
    ZRN_MessageNtcip::RegisterFactoryRows();
    ZRN_RegisterCameraClasses();
    ZRN_MessageSequenceUnsupported::Register();
    ntciptest::Snmpd agent;
    ASSERT_TRUE(agent.Start({"6.1.2.0 integer 1", "6.1.3.1.1.1 integer 1",
                             "6.1.3.1.4.1 octet_str \"Corvane CV390P-H.264 HD\"",
                             "6.1.3.1.5.1 octet_str \"20140924 - v2.7.5\"", "6.1.3.1.6.1 integer 3"}));
    Root root;
    ZRN_LearnDeviceList list;
    list.AddDevice(Record(L"127.0.0.1:" + std::to_wstring(agent.Port()), 4, 0));
    auto* learn = new ZRN_MessageSequenceLearn;
    learn->SetDevices(list);
    root.Start(learn);
    ASSERT_EQ(ZRN_STATUS_OK, root.Wait());
    ASSERT_EQ(1u, learn->GetFoundCount());
    // Taking the camera makes the test its owner, and the unique_ptr deletes it.
    std::unique_ptr<ZRN_Camera> camera(learn->TakeFoundCamera());
    EXPECT_NE(nullptr, dynamic_cast<ZRN_CameraCorvane*>(camera.get()));
    EXPECT_EQ(4, camera->GetProtocol());
    EXPECT_EQ(9, camera->GetModelType());
    std::wstring modelText;
    CameraModelText(modelText, 9);
    EXPECT_EQ(L"<Unnamed> " + modelText, camera->GetDeviceProperties()->GetDeviceName());
    // The minor 7 comes from v2.7.5 in the agent's version string.
    EXPECT_EQ(7, camera->GetVersion(1).m_minor);
    EXPECT_EQ(1u, log.Count(L"LearnLink found 1 devices on link"));
}

}  // namespace
