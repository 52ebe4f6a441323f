// The video source of a camera of the maker's line against the GStreamer RTSP server on
// loopback, with digest authentication for the camera's first user.
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include "CorvaneTestSupport.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "core/TextUtf.h"
#include "http/AuthRealm.h"
#include "http/User.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "properties/DevicePropertiesUsers.h"
#include "rtsp/PipedPeerProcess.h"
#include "support/LogCapture.h"
#include "video/VideoDecoder.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoOutput.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceRTSP.h"
#include "video/VideoTestSupport.h"

using namespace corvanetest;

namespace {

// The condition is tested before the clock, so it runs at least once even with a zero timeout, and
// one that comes true during the last sleep still counts as met.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(CorvaneVideoPeer, DigestStreamWithTheFirstUserAndNoPasswordInTheLog) {
    // The characters @, :, / and % all have a meaning inside a URL, so a password pasted there
    // unescaped would break the address.
    const std::string user = "viewer", password = "p@ss:/%word";
    PipedPeerProcess server;
    const int port = server.StartRtspServer(
        {"--auth", "digest", "--user", user + ":" + password, "--alias", "/cvVideo=/h264", "--fps", "25"}, 90);
    ASSERT_NE(port, 0);

    ScopedDeviceProperties scoped;
    LogCapture log;
    CorvanePtr camera = MakeCorvane(0, 9);
    ZRN_Address link;
    link.Parse(L"127.0.0.1:53935");
    camera->GetCommParams()->SetAddress(link);
    ZRN_DeviceProperties& properties = *Properties(*camera);
    // The expected URL below takes its host from the link address but its port from this property,
    // not the 53935 of the link.
    properties.EditPortRtsp(false).port = port;
    ZRN_DevicePropertiesAccessControl* access = properties.GetAccessControl();
    ASSERT_NE(access, nullptr);
    access->SetEnabled(true);
    auto* first = new ZRN_User();
    first->Reset(user);
    ZRN_AuthRealm realm;
    realm.m_realm = "ZOV";
    ASSERT_EQ(first->SetPassword(password.c_str(), realm), ZRN_STATUS_OK);
    ASSERT_EQ(access->GetUsers()->AddUser(first), ZRN_STATUS_OK);
    // Fetched only for the log search at the end, which looks for this stored form as well as the
    // plain password.
    std::string digest;
    ASSERT_EQ(first->GetPasswordByType(0, digest), ZRN_STATUS_OK);

    ZRN_VideoComponent* component = nullptr;
    ASSERT_EQ(camera->CreateVideoSource(component), ZRN_STATUS_OK);
    ASSERT_NE(component, nullptr);
    auto* source = dynamic_cast<ZRN_VideoSourceRTSP*>(component);
    ASSERT_NE(source, nullptr);

    ZRN_VideoDeviceMemory device{640, 480, 640, 480};
    CaptureScene scene;
    scene.SetDevice(&device);
    {
        // The pipeline is given pointers to the device and the scene, so it is declared after
        // them. The inner block destroys it before the log is judged.
        ZRN_VideoPipeline pipeline(9, &device, &scene);
        pipeline.SetDevice(&device, true);
        auto* decoder = new ZRN_VideoDecoder(9);
        auto* output = new ZRN_VideoOutput(9);
        pipeline.AddComponent(source);
        pipeline.AddComponent(decoder);
        pipeline.AddComponent(output);
        pipeline.Connect(source, decoder);
        pipeline.Connect(decoder, output);
        // Pause is the only command given before pictures are awaited, so it alone has to get the
        // stream going.
        ASSERT_EQ(pipeline.SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
        // Three pictures are about 120 ms of stream at 25 frames a second; the rest of the 30
        // seconds is room for connecting.
        EXPECT_TRUE(WaitFor([&] { return scene.PictureCount() >= 3; }, 30000));
        EXPECT_GT(source->GetSamplesDelivered(), 0u);
        pipeline.SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    }
    const std::wstring url = L"rtsp://127.0.0.1:" + std::to_wstring(port) + L"/cvVideo";
    // Exactly one line is expected, so a second connection attempt to the same URL fails the test
    // too.
    EXPECT_EQ(log.Count(L"Connecting to video stream at URL '" + url + L"'"), 1u);
    // The third entry is the start of the password with its @ percent-encoded, which a search for
    // the plain text would miss in a logged URL.
    for (const std::string& secret : {password, digest, std::string("p%40ss")}) {
        EXPECT_EQ(log.Count(ZRN_Utf8ToWide(secret)), 0u) << secret;
    }
}

}  // namespace
