// The Connection panel refuses an address that does not fit the link chosen, through the
// program's own start-up: an IP address left in the address box of a serial link, a device id on
// Ethernet. The box names the form expected; nothing goes out; the right address then connects.
#include <gtest/gtest.h>
#include <string>
#include "QuorrelE2eSupport.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/PeerProcess.h"
#include "support/StringText.h"

namespace {

class ConnectFormE2e : public QuorrelE2eFixture {
protected:
    // The one box Connect showed, after the panel refused the address.
    std::wstring RefusalBox() {
        EXPECT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 5000)) << "no box";
        QTest::qWait(200);
        EXPECT_EQ(1u, m_boxes->Texts().size());
        EXPECT_FALSE(Model()->IsConnecting()) << "a connection was started";
        return m_boxes->Texts().empty() ? std::wstring() : m_boxes->Texts().front();
    }
};

TEST_F(ConnectFormE2e, AnIpAddressOnASerialLinkIsRefusedAndTheDeviceIdConnects) {
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartSerial(pair.B()));
    StartProgram();
    m_boxes->Clear();
    ConnectOnPanel(3, pair.WideA(), L"127.0.0.1:33374");
    const std::wstring box = RefusalBox();
    EXPECT_EQ(StringText(375), box);
    EXPECT_NE(std::wstring::npos, box.find(L"a device id from 0 to 255 on a serial link"))
        << QString::fromStdWString(box).toStdString();
    // Whatever would have gone out has had time to arrive.
    QTest::qWait(1000);
    EXPECT_TRUE(far.Requests().empty()) << far.Requests().size() << " frames reached the far camera, the first to device "
                                        << int(far.Requests().empty() ? 0 : far.Requests().front().address);
    EXPECT_EQ(L"Not Connected", StatusText());

    // The device id the camera has: it opens.
    m_boxes->Clear();
    ConnectOnPanel(3, pair.WideA(), L"1");
    ExpectOpen(pair.WideA() + L" Pelco D/Serial");
    EXPECT_TRUE(m_boxes->Texts().empty());
    for (const auto& request : far.Requests()) EXPECT_EQ(1, request.address);
}

TEST_F(ConnectFormE2e, ADeviceIdOnEthernetIsRefusedNamingIpAndPort) {
    StartProgram();
    m_boxes->Clear();
    ConnectOnPanel(3, L"Ethernet", L"1");
    const std::wstring box = RefusalBox();
    EXPECT_EQ(StringText(375), box);
    EXPECT_NE(std::wstring::npos, box.find(L"IP:port")) << QString::fromStdWString(box).toStdString();
    EXPECT_EQ(L"Not Connected", StatusText());
}

}  // namespace
