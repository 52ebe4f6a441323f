// The controller as a technician uses it, through the program's own start-up: connecting on the
// Connection panel to each kind of camera the project has a far camera for, then a press of the
// pan/tilt pad, a preset saved and recalled, and Disconnect.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include "QuorrelE2eSupport.h"
#include "cohu/CohuFarCamera.h"
#include "hitachi/HitachiFarCamera.h"
#include "javelin/JavelinFarCamera.h"
#include "ntcip/NtcipTestSupport.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/PeerProcess.h"
#include "zov/ZovTestSupport.h"

namespace {

// A far camera as the scenario needs it: what the user types in the Connection panel, what the
// title then names, and what the far side took.
class E2eFarCamera {
public:
    virtual ~E2eFarCamera() = default;
    virtual bool Start() = 0;
    // The panel's protocol choice, link and address as typed, and its transport choice.
    virtual int32_t Choice() const = 0;
    virtual std::wstring Link() const { return L"Ethernet"; }
    virtual std::wstring Address() const = 0;
    virtual int32_t TransportChoice() const { return 0; }
    // The title's bracket: "<address> <protocol>/<transport>".
    virtual std::wstring TitleBracket() const = 0;
    // Motion commands taken so far.
    virtual size_t Motions() = 0;
    // True once the camera has taken a preset save and a recall of that same preset.
    virtual bool SavedAndRecalled() = 0;
    // A block camera has a lens but no pan/tilt: the pad is off, the Lens panel zooms it.
    virtual bool HasPanTilt() const { return true; }
    // Whether the controller offers presets for it (the block camera's features are its lens and
    // its picture).
    virtual bool HasPresets() const { return true; }
};

// The maker's protocol: tests/peers/zov_camera.py, over UDP or TCP.
class ZovFar : public E2eFarCamera {
public:
    explicit ZovFar(bool tcp) : m_tcp(tcp) {}
    bool Start() override {
        std::vector<std::string> options = {"--item", "16=s:Gate camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-55",
                                         "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"};
        if (m_tcp) options.push_back("--tcp");
        return m_far.Start(options) && (!m_tcp || m_far.TcpPort() > 0);
    }
    int32_t Choice() const override { return 1; }
    std::wstring Address() const override {
        return L"127.0.0.1:" + std::to_wstring(m_tcp ? m_far.TcpPort() : m_far.Port());
    }
    int32_t TransportChoice() const override { return m_tcp ? 2 : 0; }
    std::wstring TitleBracket() const override { return Address() + (m_tcp ? L" ZOV/TCP" : L" ZOV/UDP"); }
    // Sets of the pan, tilt and zoom items (speeds and positions, 24 to 47).
    size_t Motions() override {
        size_t n = 0;
        for (const std::string& line : m_far.Journal()) {
            if (line.find(" 2 ") == std::string::npos) continue;
            const std::string items = line.substr(line.find(" 2 ") + 3, line.find('|') - line.find(" 2 ") - 3);
            for (size_t at = 0; at < items.size();) {
                const size_t end = std::min(items.find(',', at), items.size());
                const long item = std::stol(items.substr(at, end - at));
                if ((item & 0xFFFF) >= 24 && (item & 0xFFFF) <= 47) ++n;
                at = end + 1;
            }
        }
        return n;
    }
    bool SavedAndRecalled() override {
        std::set<long> saved;
        for (const std::string& line : m_far.Journal()) {
            if (line.find(" 2 ") == std::string::npos) continue;
            const long item = std::stol(line.substr(line.find(" 2 ") + 3));
            if ((item & 0xFFFF) == 90) saved.insert(item >> 16);
            if ((item & 0xFFFF) == 91 && saved.count(item >> 16)) return true;
        }
        return false;
    }

private:
    bool m_tcp;
    zovtest::FarZovCamera m_far;
};

// Pelco-D over UDP on loopback or a pty pair.
class PelcoDFar : public E2eFarCamera {
public:
    explicit PelcoDFar(bool serial) : m_serial(serial) {}
    bool Start() override {
        if (!m_serial) return m_far.StartUdp();
        return m_pair.Start() && m_far.StartSerial(m_pair.B());
    }
    int32_t Choice() const override { return 3; }
    std::wstring Link() const override { return m_serial ? m_pair.WideA() : L"Ethernet"; }
    std::wstring Address() const override { return m_serial ? L"1" : L"127.0.0.1:" + std::to_wstring(m_far.Port()); }
    std::wstring TitleBracket() const override {
        return m_serial ? m_pair.WideA() + L" Pelco D/Serial" : Address() + L" Pelco D/UDP";
    }
    // Standard commands that pan (right 0x02 or left 0x04 in command 2).
    size_t Motions() override {
        size_t n = 0;
        for (const auto& r : m_far.Requests())
            if (r.command2 % 2 == 0 && (r.command2 & 0x06) && r.data1 > 0) ++n;
        return n;
    }
    bool SavedAndRecalled() override { return m_far.Presets().count(m_far.LastPreset()) > 0; }

private:
    bool m_serial;
    SocatPtyPair m_pair;
    pelcodtest::FarCamera m_far;
};

// Cohu on a pty pair.
class CohuFar : public E2eFarCamera {
public:
    bool Start() override { return m_pair.Start() && m_far.StartSerial(m_pair.B()); }
    int32_t Choice() const override { return 5; }
    std::wstring Link() const override { return m_pair.WideA(); }
    std::wstring Address() const override { return L"1"; }
    std::wstring TitleBracket() const override { return m_pair.WideA() + L" Cohu/Serial"; }
    size_t Motions() override { return m_far.Frames().size(); }
    bool SavedAndRecalled() override {
        std::set<char> saved;
        for (const std::string& c : m_far.Commands()) {
            if (c.size() != 2) continue;
            if (c[0] == 'P') saved.insert(c[1]);
            if (c[0] == 'H' && saved.count(c[1])) return true;
        }
        return false;
    }

private:
    SocatPtyPair m_pair;
    cohutest::FarCamera m_far;
};

// Javelin on a pty pair.
class JavelinFar : public E2eFarCamera {
public:
    bool Start() override { return m_pair.Start() && m_far.StartSerial(m_pair.B()); }
    int32_t Choice() const override { return 10; }
    std::wstring Link() const override { return m_pair.WideA(); }
    std::wstring Address() const override { return L"1"; }
    std::wstring TitleBracket() const override { return m_pair.WideA() + L" Javelin/Serial"; }
    size_t Motions() override { return m_far.Motions().size(); }
    bool SavedAndRecalled() override {
        const int recalled = m_far.LastGotoPreset();
        return recalled >= 0 && m_far.SavedPresets().count(recalled) > 0;
    }

private:
    SocatPtyPair m_pair;
    javelintest::FarCamera m_far;
};

// NTCIP over UDP against snmpd, configured by the test with one camera's objects.
class NtcipFar : public E2eFarCamera {
public:
    bool Start() override { return m_agent.Start(ntciptest::CameraAgentObjects()); }
    int32_t Choice() const override { return 2; }
    std::wstring Address() const override { return L"127.0.0.1:" + std::to_wstring(m_agent.Port()); }
    std::wstring TitleBracket() const override { return Address() + L" NTCIP/UDP"; }
    // Every value set on positionPan with a speed (its second byte) other than 0: a press moves
    // the camera and its release stops it, so the last value alone would show no move.
    size_t Motions() override {
        size_t n = 0;
        for (const std::string& value : m_agent.Writes("7.4.1.0"))
            if (value.size() >= 5 && value.substr(3, 2) != "00") ++n;
        return n;
    }
    // presetGotoPosition set to a number that presetStorePosition took before.
    bool SavedAndRecalled() override {
        const std::vector<std::string> stored = m_agent.Writes("7.3.2.0");
        for (const std::string& recalled : m_agent.Writes("7.3.1.0"))
            if (std::find(stored.begin(), stored.end(), recalled) != stored.end()) return true;
        return false;
    }

private:
    ntciptest::Snmpd m_agent;
};

// The block camera (the maker's internal camera) on a pty pair.
class BlockFar : public E2eFarCamera {
public:
    bool Start() override { return m_pair.Start() && m_far.Start(m_pair.B()); }
    int32_t Choice() const override { return 0; }
    std::wstring Link() const override { return m_pair.WideA(); }
    std::wstring Address() const override { return L"1"; }
    std::wstring TitleBracket() const override { return m_pair.WideA() + L" ZOV Internal Camera/Serial"; }
    // The zoom key register set to "tele".
    size_t Motions() override {
        const std::vector<int> keys = m_far.KeyWrites();
        return static_cast<size_t>(std::count(keys.begin(), keys.end(), 0x99));
    }
    bool SavedAndRecalled() override { return false; }
    bool HasPanTilt() const override { return false; }
    bool HasPresets() const override { return false; }

private:
    SocatPtyPair m_pair;
    hitachitest::FarBlockCamera m_far;
};

using Make = std::function<std::unique_ptr<E2eFarCamera>()>;
struct Camera {
    const char* name;
    Make make;
};

class ConnectPanelE2e : public QuorrelE2eFixture, public ::testing::WithParamInterface<Camera> {};

// A fresh profile: the layout question is answered "Factory Default", the camera's values go in on
// the Connection panel and Connect is pressed.
TEST_P(ConnectPanelE2e, ConnectsOpensMovesRecallsAPresetAndDisconnects) {
    std::unique_ptr<E2eFarCamera> far = GetParam().make();
    ASSERT_TRUE(far->Start());
    StartProgram();
    EXPECT_EQ(L"Not Connected", StatusText());
    ConnectOnPanel(far->Choice(), far->Link(), far->Address(), far->TransportChoice());
    ExpectOpen(far->TitleBracket());
    ASSERT_FALSE(HasFailure());

    // The first press of the pad (the Lens panel's zoom button where the camera has no pan/tilt)
    // moves the camera at once.
    const size_t before = far->Motions();
    const auto moved = [&] { return far->Motions() > before; };
    if (far->HasPanTilt())
        PressPadRight(300, moved);
    else
        HoldLensButton(1028, 300, moved);
    EXPECT_TRUE(Until(moved, 1500)) << "the press did not move the camera";

    // A preset saved here, the camera moved away and the preset recalled.
    if (far->HasPresets()) {
        PresetCommand(1, 33128);
        PressPadRight(100);
        PresetCommand(1, 33127);
        EXPECT_TRUE(Until([&] { return far->SavedAndRecalled(); }, 5000));
    }

    DisconnectAndExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, ConnectPanelE2e,
    ::testing::Values(Camera{"ZovUdp", [] { return std::make_unique<ZovFar>(false); }},
                      Camera{"ZovTcp", [] { return std::make_unique<ZovFar>(true); }},
                      Camera{"PelcoDUdp", [] { return std::make_unique<PelcoDFar>(false); }},
                      Camera{"PelcoDPty", [] { return std::make_unique<PelcoDFar>(true); }},
                      Camera{"CohuPty", [] { return std::make_unique<CohuFar>(); }},
                      Camera{"JavelinPty", [] { return std::make_unique<JavelinFar>(); }},
                      Camera{"NtcipSnmpd", [] { return std::make_unique<NtcipFar>(); }},
                      Camera{"BlockCameraPty", [] { return std::make_unique<BlockFar>(); }}),
    [](const ::testing::TestParamInfo<Camera>& info) { return std::string(info.param.name); });

// The File menu's recent devices.
class RecentDeviceE2e : public QuorrelE2eFixture {
protected:
    // The far camera connected on the Connection panel as the user types it, and disconnected.
    void ConnectAndDisconnect(E2eFarCamera& far) {
        ConnectOnPanel(far.Choice(), far.Link(), far.Address(), far.TransportChoice());
        ExpectOpen(far.TitleBracket());
        DisconnectAndExpectIdle();
    }
    // Chooses the recent device of the command (33313 the first, 33314 the second, ...) and
    // expects the far camera open.
    void OpenRecentDevice(int32_t command, E2eFarCamera& far) {
        const size_t opens = LogCount(L"Open camera succeeded.  Finished reading camera state.");
        ASSERT_TRUE(Frame()->ExecuteCommand(command));
        ASSERT_TRUE(Until([&] { return LogCount(L"Open camera succeeded.  Finished reading camera state.") > opens; }));
        ExpectOpen(far.TitleBracket());
    }
};

// The first recent device connects the camera connected last, after a Disconnect.
TEST_F(RecentDeviceE2e, TheFileMenusRecentDeviceConnectsTheCameraAgain) {
    StartProgram();
    const Make cameras[] = {[] { return std::make_unique<ZovFar>(false); }, [] { return std::make_unique<PelcoDFar>(true); }};
    for (const Make& make : cameras) {
        std::unique_ptr<E2eFarCamera> far = make();
        ASSERT_TRUE(far->Start());
        SCOPED_TRACE(QString::fromStdWString(far->TitleBracket()).toStdString());
        ConnectAndDisconnect(*far);
        OpenRecentDevice(33313, *far);
        const size_t before = far->Motions();
        const auto moved = [&] { return far->Motions() > before; };
        PressPadRight(300, moved);
        EXPECT_TRUE(Until(moved, 1500)) << "the pad press did not move the camera";
        DisconnectAndExpectIdle();
    }
}

// A recent device brings back the protocol, link, transport and address it used: after it, the
// Connection panel shows them, and its Connect makes that connection again.
TEST_F(RecentDeviceE2e, TheConnectionPanelShowsWhatTheRecentDeviceUsed) {
    StartProgram();
    ZovFar tcp(true);
    PelcoDFar udp(false);
    ASSERT_TRUE(tcp.Start());
    ASSERT_TRUE(udp.Start());
    // The maker's camera over TCP, then a Pelco-D camera over UDP: the panel keeps UDP.
    ConnectAndDisconnect(tcp);
    ConnectAndDisconnect(udp);

    // The second recent device is the camera over TCP.
    OpenRecentDevice(33314, tcp);
    DisconnectAndExpectIdle();

    auto* panel = FindPanel<ZRN_ConnectionDialog>();
    ASSERT_NE(nullptr, panel);
    const auto combo = [panel](int32_t id) { return panel->GetDlgItemAs<QComboBox>(id); };
    ASSERT_TRUE(Until([&] { return panel->GetDlgItem(ZRN_Dialog::ZRN_IDOK)->isEnabled(); }, 5000));
    EXPECT_EQ(tcp.Choice(), combo(ZRN_ConnectionDialog::ZRN_ID_PROTOCOL)->currentData().toInt());
    EXPECT_EQ(QStringLiteral("Ethernet"), combo(ZRN_ConnectionDialog::ZRN_ID_LINK)->currentText());
    EXPECT_EQ(tcp.TransportChoice(), combo(ZRN_ConnectionDialog::ZRN_ID_TRANSPORT)->currentData().toInt());
    EXPECT_EQ(QString::fromStdWString(tcp.Address()), combo(ZRN_ConnectionDialog::ZRN_ID_ADDRESS)->currentText());

    // Connect on the panel as it stands.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(panel->GetDlgItem(ZRN_Dialog::ZRN_IDOK)), Qt::LeftButton);
    ExpectOpen(tcp.TitleBracket());
    EXPECT_TRUE(m_boxes->Texts().empty());
}

}  // namespace
