// A link lost while the controller connects, through the program's own start-up: before the link
// is opened, while the camera's model is read, and while its state is read, on a serial pty, UDP
// and TCP. Each is told as the link's failure, as the same loss while connected is: a serial port
// that went away is a link that cannot be opened, and a camera on the network that has gone is one
// that does not answer, whose port nothing listens on any more, never an internal fault of the
// program.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QComboBox>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "core/TextHelpers.h"
#include "pelcod/PelcoDFarCamera.h"
#include "platform/ui/MessageBoxes.h"
#include "support/PeerProcess.h"
#include "zov/ZovTestSupport.h"

namespace {

enum class LostLink { Serial, Udp, Tcp };
// Where the connect is when the link goes: before it is opened, in the learn that reads the
// camera's model, or in the reading of the camera's state once the connected layout shows.
enum class LostStep { BeforeOpen, ModelRead, StateRead };

struct LinkLostCase {
    const char* name;
    LostLink link;
    LostStep step;
};

std::string LostNarrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

std::wstring LostResourceText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// The far camera of a case: Pelco-D on one end of a socat pty pair (the controller on the other,
// at 9600 baud), or the maker's camera (tests/peers/zov_camera.py) over UDP or TCP.
class LostFarCamera {
public:
    explicit LostFarCamera(const LinkLostCase& c) : m_case(c) {}

    bool Start() {
        if (m_case.link == LostLink::Serial) {
            // The learn at a fixed baud rate takes three frames (the model, pan and tilt queries);
            // the state read begins with the pan query again, and finds the camera silent.
            if (m_case.step == LostStep::ModelRead) m_pelco.SetSilent(true);
            if (m_case.step == LostStep::StateRead) m_pelco.SetSilentAfterFrames(3);
            return m_pair.Start() && m_pelco.StartSerial(m_pair.B());
        }
        std::vector<std::string> more;
        if (m_case.link == LostLink::Tcp) more.push_back("--tcp");
        if (m_case.step == LostStep::ModelRead) more.push_back("--silent");
        // The preset names (item 92, one get per preset) are read with the camera's state only.
        if (m_case.step == LostStep::StateRead) more.insert(more.end(), {"--unanswered", "92"});
        return m_zov.Start(zovtest::GateCameraOptions(more)) && (m_case.link != LostLink::Tcp || m_zov.TcpPort() > 0);
    }
    // The request of the step came and waits for its answer.
    bool StepReached() {
        if (m_case.link == LostLink::Serial) {
            const std::vector<std::vector<uint8_t>> frames = m_pelco.Frames();
            if (m_case.step == LostStep::ModelRead) return !frames.empty();
            return frames.size() > 3;
        }
        if (m_case.step == LostStep::ModelRead) return !m_zov.Journal().empty();
        for (const std::string& line : m_zov.Journal()) {
            const size_t kind = line.find(" 0 ");
            if (kind != std::string::npos && (std::stol(line.substr(kind + 3)) & 0xFFFF) == 92) return true;
        }
        return false;
    }
    // The state read's request is the pan query the learn asked before it.
    bool StateReadAsksPan() {
        const std::vector<std::vector<uint8_t>> frames = m_pelco.Frames();
        if (m_case.link != LostLink::Serial || m_case.step != LostStep::StateRead) return true;
        return frames.size() > 3 && frames[3].size() == 7 && frames[3][3] == 0x51;
    }
    // The link goes: the pty pair ends (the controller's end hangs up) and its name goes with it,
    // as an unplugged adapter's device does (the pseudo terminal's number is free for the next
    // pair that another test makes, which the controller's next open must not reach); or the
    // camera's process ends.
    void Lose() {
        m_pair.Stop();
        if (m_case.link == LostLink::Serial) unlink(m_pair.A().c_str());
        m_pelco.Stop();
        m_zov.Stop();
    }

    int32_t Protocol() const { return m_case.link == LostLink::Serial ? 3 : 1; }
    std::wstring Link() const { return m_case.link == LostLink::Serial ? m_pair.WideA() : L"Ethernet"; }
    std::wstring Address() const {
        if (m_case.link == LostLink::Serial) return L"1";
        return L"127.0.0.1:" + std::to_wstring(m_case.link == LostLink::Tcp ? m_zov.TcpPort() : m_zov.Port());
    }
    int32_t TransportChoice() const { return m_case.link == LostLink::Tcp ? 2 : 0; }
    // How the link's failure is named: a serial port that is gone cannot be opened; a camera on
    // the network that is gone does not answer.
    int32_t LinkStatus() const {
        return m_case.link == LostLink::Serial ? ZRN_STATUS_COM_OPEN_FAILED : ZRN_STATUS_TIME_OUT;
    }
    // What the connect's box says of it: the network camera's port is closed now (the computer
    // refuses the connection, or answers a datagram that the port is closed); the serial port's
    // failure has no more to it than its status.
    std::wstring Reason() const {
        if (m_case.link == LostLink::Serial) return std::wstring();
        const bool tcp = m_case.link == LostLink::Tcp;
        return L"Nothing at 127.0.0.1 listens on " + std::wstring(tcp ? L"TCP port " : L"UDP port ") +
               Address().substr(Address().find(L':') + 1) +
               (tcp ? L" (the connection was refused)" : L" (the computer there answered that the port is closed)") +
               L"; check that the camera is on, and that the port and the protocol chosen are the camera's, then try "
               L"again.";
    }

private:
    LinkLostCase m_case;
    SocatPtyPair m_pair;
    pelcodtest::FarCamera m_pelco;
    zovtest::FarZovCamera m_zov;
};

class LinkLostE2e : public QuorrelE2eFixture, public ::testing::WithParamInterface<LinkLostCase> {
protected:
    std::string Boxes() const {
        std::string all;
        for (const std::wstring& text : m_boxes->Texts()) all += "[" + LostNarrow(text) + "] ";
        return all;
    }
    bool BoxBeginsWith(const std::wstring& start) const {
        for (const std::wstring& text : m_boxes->Texts())
            if (text.rfind(start, 0) == 0) return true;
        return false;
    }
    // The panel filled as the user does; a serial link at 9600 baud.
    void Connect(LostFarCamera& far) {
        if (GetParam().link == LostLink::Serial) {
            auto* panel = FindPanel<ZRN_ConnectionDialog>();
            ASSERT_NE(nullptr, panel) << "no Connection panel shows";
            auto* links = panel->GetDlgItemAs<QComboBox>(ZRN_ConnectionDialog::ZRN_ID_LINK);
            links->setEditText(QString::fromStdWString(far.Link()));
            auto* bauds = panel->GetDlgItemAs<QComboBox>(ZRN_ConnectionDialog::ZRN_ID_BAUD);
            const int index = bauds->findData(9600);
            ASSERT_GE(index, 0);
            bauds->setCurrentIndex(index);
            emit bauds->activated(index);
        }
        ConnectOnPanel(far.Protocol(), far.Link(), far.Address(), far.TransportChoice());
    }
};

TEST_P(LinkLostE2e, IsToldAsTheLinksFailure) {
    const LinkLostCase& c = GetParam();
    LostFarCamera far(c);
    ASSERT_TRUE(far.Start());
    StartProgram();
    m_boxes->Clear();
    if (c.step == LostStep::BeforeOpen) far.Lose();
    Connect(far);
    ASSERT_FALSE(HasFailure());
    if (c.step != LostStep::BeforeOpen) {
        ASSERT_TRUE(Until([&] { return far.StepReached(); }, 60000)) << "the step's request never came";
        ASSERT_TRUE(far.StateReadAsksPan()) << "the learn took other frames than the model, pan and tilt queries";
        far.Lose();
    }
    const std::wstring status = GetStatusName(static_cast<ZRN_Status>(far.LinkStatus()));

    // The connect ends with a box that names the link's failure.
    ASSERT_TRUE(Until([&] { return !m_boxes->Texts().empty() && !Model()->IsConnecting(); }, 60000)) << Boxes();
    const std::wstring connecting = LostResourceText(143);
    EXPECT_EQ(connecting.substr(0, connecting.find(L"%s")) + ZRN_StatusBoxText(far.LinkStatus(), far.Reason()),
              m_boxes->Texts().front());
    if (c.step != LostStep::StateRead) {
        EXPECT_EQ(L"Not Connected", StatusText());
    } else {
        // The camera was connected when its state read failed: it stays connected with errors,
        // the status bar says that it does not answer, as for a connected camera whose link is
        // lost, and the next command's box names the link's failure.
        ASSERT_TRUE(Until([&] { return Frame()->GetConnectionState() == 3; }, 120000));
        EXPECT_TRUE(Until([&] { return StatusText() == LostResourceText(601); }, 5000))
            << LostNarrow(StatusText()) << " " << Boxes();
        ShowPanel(130);
        m_boxes->Clear();
        PressPadRight();
        EXPECT_TRUE(Until([&] { return BoxBeginsWith(LostResourceText(602) + L":\n\n" + status + L"\n\n"); }, 30000))
            << Boxes();
    }
    EXPECT_EQ(std::string::npos, Boxes().find("INTERNAL_ERROR")) << Boxes();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LinkLostE2e,
    ::testing::Values(LinkLostCase{"SerialBeforeOpen", LostLink::Serial, LostStep::BeforeOpen},
                      LinkLostCase{"SerialModelRead", LostLink::Serial, LostStep::ModelRead},
                      LinkLostCase{"SerialStateRead", LostLink::Serial, LostStep::StateRead},
                      LinkLostCase{"UdpBeforeOpen", LostLink::Udp, LostStep::BeforeOpen},
                      LinkLostCase{"UdpModelRead", LostLink::Udp, LostStep::ModelRead},
                      LinkLostCase{"UdpStateRead", LostLink::Udp, LostStep::StateRead},
                      LinkLostCase{"TcpBeforeOpen", LostLink::Tcp, LostStep::BeforeOpen},
                      LinkLostCase{"TcpModelRead", LostLink::Tcp, LostStep::ModelRead},
                      LinkLostCase{"TcpStateRead", LostLink::Tcp, LostStep::StateRead}),
    [](const ::testing::TestParamInfo<LinkLostCase>& info) { return std::string(info.param.name); });

}  // namespace
