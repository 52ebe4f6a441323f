// A connection that fails says why, through the program's own start-up: the Connection panel
// refuses a protocol that its link cannot carry (naming both, not the computer's memory), a
// camera whose answer cannot be used is blamed for it, not what the user typed, a port that
// nothing listens on is told as such (not as a camera slow to answer), and a Pelco-D camera that
// answers at its address but leaves a position query unanswered is not said to be elsewhere. A
// connection asked for over the bus shows on the Connection panel that comes with it.
#include <gtest/gtest.h>
#include <QComboBox>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include "QuorrelE2eSupport.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/PeerProcess.h"
#include "zov/ZovTestSupport.h"

namespace {

std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

// A port of 127.0.0.1 that was free a moment ago and that nothing listens on now: the system
// chose it for a socket of that kind, which is closed again.
uint16_t ClosedPort(int type) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

class ConnectCauseE2e : public QuorrelE2eFixture {
protected:
    // The one box that the attempt ended with.
    std::wstring TheBox(int ms) {
        EXPECT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, ms)) << "no box";
        EXPECT_TRUE(Until([&] { return !Model()->IsConnecting(); }, ms)) << "the attempt goes on";
        QTest::qWait(200);
        EXPECT_EQ(1u, m_boxes->Texts().size());
        return m_boxes->Texts().empty() ? std::wstring() : m_boxes->Texts().front();
    }
};

TEST_F(ConnectCauseE2e, TheMakersProtocolOnASerialLinkIsRefusedNamingProtocolAndLink) {
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    StartProgram();
    m_boxes->Clear();
    ConnectOnPanel(1, pair.WideA(), L"7");  // "ZOV"
    const std::wstring box = TheBox(15000);
    EXPECT_EQ(std::wstring::npos, box.find(L"MALLOC")) << Narrow(box);
    EXPECT_EQ(std::wstring::npos, box.find(L"memory")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"ZOV")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(pair.WideA())) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"cannot be used")) << Narrow(box);
    EXPECT_EQ(L"Not Connected", StatusText());
    // The refusal came before any learn: no camera was asked.
    EXPECT_EQ(0u, LogCount(L"Learn step"));
}

TEST_F(ConnectCauseE2e, ACameraThatAnswersItsNameWithANumberIsBlamedNotTheUser) {
    // With no items given, the far camera answers every item it does not keep, its device name,
    // network address and software version among them, with the number 0.
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start());
    StartProgram();
    m_boxes->Clear();
    ConnectOnPanel(1, L"Ethernet", L"127.0.0.1:" + std::to_wstring(far.Port()));
    const std::wstring box = TheBox(30000);
    EXPECT_EQ(std::wstring::npos, box.find(L"INVALID_PARAMETER")) << Narrow(box);
    EXPECT_EQ(std::wstring::npos, box.find(L"what you typed")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"The camera answered")) << Narrow(box);
    EXPECT_EQ(L"Not Connected", StatusText());
    EXPECT_FALSE(far.Journal().empty()) << "the camera was never asked";
}

TEST_F(ConnectCauseE2e, APortThatNothingListensOnIsToldAsSuchNotAsASlowCamera) {
    StartProgram();
    const struct {
        const char* name;
        int type;
        int32_t transportChoice;
        const wchar_t* kind;
    } links[] = {
        {"TCP", SOCK_STREAM, 2, L"TCP port "},
        {"UDP", SOCK_DGRAM, 0, L"UDP port "},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const uint16_t port = ClosedPort(link.type);
        ASSERT_NE(0, port);
        m_boxes->Clear();
        ConnectOnPanel(1, L"Ethernet", L"127.0.0.1:" + std::to_wstring(port), link.transportChoice);  // "ZOV"
        const std::wstring box = TheBox(60000);
        EXPECT_NE(std::wstring::npos, box.find(L"Nothing at 127.0.0.1 listens on " + std::wstring(link.kind) +
                                               std::to_wstring(port)))
            << Narrow(box);
        EXPECT_EQ(std::wstring::npos, box.find(L"did not answer in time")) << Narrow(box);
        EXPECT_EQ(std::wstring::npos, box.find(L"baud rate")) << Narrow(box);
        EXPECT_EQ(L"Not Connected", StatusText());
    }
}

TEST_F(ConnectCauseE2e, APelcoDCameraThatLeavesItsTiltUnansweredIsNotSaidToAnswerFromElsewhere) {
    // The camera at address 1 answers its model query and the pan query, never the tilt query.
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartUdp());
    far.SetAnswersTiltQuery(false);
    StartProgram();
    m_boxes->Clear();
    ConnectOnPanel(3, L"Ethernet", L"127.0.0.1:" + std::to_wstring(far.Port()));  // "Pelco D"
    const std::wstring box = TheBox(60000);
    EXPECT_EQ(std::wstring::npos, box.find(L"different address")) << Narrow(box);
    EXPECT_NE(std::wstring::npos, box.find(L"The camera at address 1 answered the model query but not its position query"))
        << Narrow(box);
    EXPECT_EQ(0u, LogCount(L"rather than"));
    EXPECT_EQ(L"Not Connected", StatusText());
}

TEST_F(ConnectCauseE2e, ADeviceAskedForOverTheBusShowsOnTheConnectionPanelThatComesWithIt) {
    // Connected on the panel to a Pelco-D camera over UDP (the connected layout has no Connection
    // panel); the bus then asks for a camera of the maker's protocol over TCP at a port that
    // nothing listens on.
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartUdp());
    StartProgram();
    ConnectOnLoopback(3, far.Port(), L"Pelco D/UDP");
    ASSERT_FALSE(HasFailure());
    const uint16_t port = ClosedPort(SOCK_STREAM);
    ASSERT_NE(0, port);
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(port);
    m_boxes->Clear();
    ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(0, address, 1)));
    const std::wstring box = TheBox(60000);
    EXPECT_NE(std::wstring::npos, box.find(L"Nothing at 127.0.0.1 listens on TCP port " + std::to_wstring(port)))
        << Narrow(box);
    // The panel of the layout without a camera shows what was asked for, not what was last typed.
    auto* panel = FindPanel<ZRN_ConnectionDialog>();
    ASSERT_NE(nullptr, panel) << "no Connection panel shows";
    const auto combo = [&](int32_t id) { return panel->GetDlgItemAs<QComboBox>(id); };
    EXPECT_EQ(combo(ZRN_ConnectionDialog::ZRN_ID_PROTOCOL)->findData(1),
              combo(ZRN_ConnectionDialog::ZRN_ID_PROTOCOL)->currentIndex())
        << combo(ZRN_ConnectionDialog::ZRN_ID_PROTOCOL)->currentText().toStdString();
    EXPECT_EQ("Ethernet", combo(ZRN_ConnectionDialog::ZRN_ID_LINK)->currentText().toStdString());
    EXPECT_EQ(2, combo(ZRN_ConnectionDialog::ZRN_ID_TRANSPORT)->currentData().toInt())
        << combo(ZRN_ConnectionDialog::ZRN_ID_TRANSPORT)->currentText().toStdString();
    EXPECT_EQ(Narrow(address), combo(ZRN_ConnectionDialog::ZRN_ID_ADDRESS)->currentText().toStdString());
    EXPECT_EQ(L"Not Connected", StatusText());
}

// A camera connected over the bus, then disconnected: the Connection panel of the layout without
// a camera comes after that connection, and shows it (protocol, transport and address), ready to
// connect again, not what was last typed on the panel.
TEST_F(ConnectCauseE2e, TheConnectionPanelThatComesAfterABusConnectionShowsThatConnection) {
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartUdp());
    StartProgram();
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(far.Port());
    ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(3, address)));
    ExpectOpen(address + L" Pelco D/UDP");
    ASSERT_FALSE(HasFailure());
    DisconnectAndExpectIdle();
    auto* panel = FindPanel<ZRN_ConnectionDialog>();
    ASSERT_NE(nullptr, panel) << "no Connection panel shows";
    const auto combo = [&](int32_t id) { return panel->GetDlgItemAs<QComboBox>(id); };
    EXPECT_TRUE(Until([&] { return combo(ZRN_ConnectionDialog::ZRN_ID_ADDRESS)->currentText() == QString::fromStdWString(address); },
                      5000))
        << combo(ZRN_ConnectionDialog::ZRN_ID_ADDRESS)->currentText().toStdString();
    EXPECT_EQ(combo(ZRN_ConnectionDialog::ZRN_ID_PROTOCOL)->findData(3),
              combo(ZRN_ConnectionDialog::ZRN_ID_PROTOCOL)->currentIndex())
        << combo(ZRN_ConnectionDialog::ZRN_ID_PROTOCOL)->currentText().toStdString();
    EXPECT_EQ(0, combo(ZRN_ConnectionDialog::ZRN_ID_TRANSPORT)->currentData().toInt())
        << combo(ZRN_ConnectionDialog::ZRN_ID_TRANSPORT)->currentText().toStdString();
    EXPECT_TRUE(panel->GetDlgItem(ZRN_Dialog::ZRN_IDOK)->isEnabled());
}

}  // namespace
