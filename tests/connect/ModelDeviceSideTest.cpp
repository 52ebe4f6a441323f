// The device side as the model starts it: the feeds of the setting "DeviceSide" that name the
// connected camera's link start when the camera opens and stop when it is disconnected; each
// logs where it listens or why it cannot. With no entry nothing listens.
#include <gtest/gtest.h>
#include <deque>
#include <string>
#include <vector>
#include "cameras/CameraClasses.h"
#include "quorrel/ModelTestSupport.h"
#include "camera/Camera.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/LearnDeviceList.h"
#include "comm/CameraCommParams.h"
#include "pelcod/MessagePelcoD.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/LoopbackUdp.h"
#include "xml/SettingsQuorrel.h"

namespace {

class ModelDeviceSidePeer : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_RegisterCameraClasses();
        ZRN_MessageSequenceUnsupported::Register();
        m_kept = Entries();
        ASSERT_TRUE(m_far.StartUdp());
    }
    void TearDown() override {
        Entries() = m_kept;
        ModelFixture::TearDown();
    }
    static std::deque<std::wstring>& Entries() { return ZRN_SettingsQuorrel::GetInstance().m_deviceSide.Value(); }

    // Connects the far camera through the model and waits until it is open.
    ZRN_Camera* ConnectFar() {
        ZRN_Address a;
        EXPECT_EQ(ZRN_STATUS_OK, a.SetText(FarLink()));
        ZRN_LearnDevice record;
        EXPECT_EQ(ZRN_STATUS_OK, record.Set(a, 3, 0, L"Ethernet", 0, 1, 0));
        ZRN_LearnDeviceList list;
        list.AddDevice(record);
        EXPECT_EQ(ZRN_STATUS_OK, m_model->Connect(list, nullptr));
        EXPECT_TRUE(WaitFor([&] { return m_log.Count(L"Open camera succeeded.  Finished reading camera state.") > 0; },
                            20000));
        return m_model->GetCurrentCamera();
    }
    std::wstring FarLink() const { return L"127.0.0.1:" + std::to_wstring(m_far.Port()); }

    // The answer of a Pelco-D pan query on the port, as hexadecimal text ("" when none came).
    static std::string PanQuery(uint16_t port) {
        std::string text;
        char hex[4];
        for (const auto& answer : zrntest::LoopbackUdpAsk(port, {0xFF, 0x01, 0x00, 0x51, 0x00, 0x00, 0x52}, 1000, 100))
            for (uint8_t b : answer) {
                std::snprintf(hex, sizeof(hex), "%02X", b);
                text += hex;
            }
        return text;
    }

    pelcodtest::FarCamera m_far;
    std::deque<std::wstring> m_kept;
};

}  // namespace

TEST_F(ModelDeviceSidePeer, FeedsStartWithTheConnectedCameraAndStopWhenItGoes) {
    const uint16_t own = zrntest::FreeLoopbackUdpPort(), anyPort = zrntest::FreeLoopbackUdpPort(),
                   other = zrntest::FreeLoopbackUdpPort();
    Entries() = {
        L"protocol=3&camera=" + FarLink() + L"&port=" + std::to_wstring(own),
        L"protocol=3&camera=127.0.0.1&port=" + std::to_wstring(anyPort),        // the host's camera on any port
        L"protocol=3&camera=127.0.0.9:4000&port=" + std::to_wstring(other),     // another camera
        L"protocol=3&camera=" + FarLink() + L"&address=0.0.0.0&port=" + std::to_wstring(other),
        L"protocol=3&camera=" + FarLink() + L"&colour=red",
    };
    ZRN_Camera* camera = ConnectFar();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(2u, camera->GetResponderCount());
    for (uint16_t port : {own, anyPort}) {
        EXPECT_EQ(1u, m_log.Count(L"Device side - Protocol 3 on 127.0.0.1:" + std::to_wstring(port) + L" for camera " +
                                  FarLink() + L" answering"))
            << port;
        // Answered from the camera's state: FF, address, 00 59, the pan position and the sum.
        EXPECT_EQ("FF010059", PanQuery(port).substr(0, 8)) << port;
    }
    EXPECT_FALSE(zrntest::IsLoopbackUdpPortBound(other));
    EXPECT_EQ(1u, m_log.Count(L"Device side - Protocol 3 on 0.0.0.0:" + std::to_wstring(other) + L" for camera " +
                              FarLink() + L" not started: Refusing to listen on every interface"));
    EXPECT_EQ(1u, m_log.Count(L"Device side - Entry not understood"));

    // Disconnected, the camera's feeds stop with it.
    ASSERT_EQ(ZRN_STATUS_OK, m_model->RemoveCamera(camera));
    EXPECT_FALSE(zrntest::IsLoopbackUdpPortBound(own));
    EXPECT_FALSE(zrntest::IsLoopbackUdpPortBound(anyPort));
    EXPECT_EQ("", PanQuery(own));
}

TEST_F(ModelDeviceSidePeer, WithNoEntryNothingListens) {
    Entries().clear();
    ZRN_Camera* camera = ConnectFar();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(0u, camera->GetResponderCount());
    EXPECT_EQ(0u, m_log.Count(L"Device side - "));
}
