// The device side of the real controller, through the program's own start-up: with "DeviceSide"
// entries in its settings and connected on the Connection panel to a far Pelco-D camera, the
// controller answers net-snmp's tools on the NTCIP port (over UDP, and in HDLC frames on a serial
// line through a bridge), Pelco-D and Cohu frames on theirs (UDP and serial lines of socat pty
// pairs), and relays raw bytes to the camera through the pass-through; the far camera acts on
// each. Once disconnected, or with no entry, or with the setting's count at 0, no port is open.
#include <gtest/gtest.h>
#include <array>
#include <deque>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "pelcod/PelcoDFarCamera.h"
#include "platform/os/Profile.h"
#include "support/LoopbackUdp.h"
#include "support/PeerProcess.h"
#include "support/TempFolder.h"
#include "xml/SettingsQuorrel.h"

namespace {

constexpr const char* kNtcip = ".1.3.6.1.4.1.1206.4.2.";

std::string Peer(const char* script) { return std::string(ZRN_SOURCE_DIR) + "/tests/peers/" + script; }

class DeviceSideE2e : public QuorrelE2eFixture {
protected:
    void SetUp() override {
        QuorrelE2eFixture::SetUp();
        ASSERT_TRUE(m_far.StartUdp());
        for (uint16_t& port : m_ports) port = zrntest::FreeLoopbackUdpPort();
    }
    void TearDown() override {
        QuorrelE2eFixture::TearDown();
        ZRN_SettingsQuorrel::GetInstance().m_deviceSide.Value().clear();
    }

    std::wstring FarLink() const { return L"127.0.0.1:" + std::to_wstring(m_far.Port()); }
    // NTCIP, Pelco-D, Cohu and the pass-through, each on a port of its own.
    std::deque<std::wstring> Entries() const {
        const int protocols[] = {4, 3, 6, 13};
        std::deque<std::wstring> entries;
        for (size_t i = 0; i < m_ports.size(); ++i)
            entries.push_back(L"protocol=" + std::to_wstring(protocols[i]) + L"&camera=" + FarLink() + L"&port=" +
                              std::to_wstring(m_ports[i]));
        return entries;
    }
    // The profile as the user left it, with the settings' device-side entries (and a count of its
    // own for that list, when one is given).
    void WriteProfile(const std::deque<std::wstring>& entries, int count = -1) {
        {
            ZRN_QuorrelProgram profile;
            ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
            profile.InitRegistry(settings, 0);
            settings.m_deviceSide.Value() = entries;
            ASSERT_EQ(ZRN_STATUS_OK, settings.Save());
            profile.ExitInstance();
        }
        if (count < 0) return;
        ZRN_Profile file;
        std::wstring path;
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_Profile::GetProfilePath(L"ZOV", L"ZOV Quorrel 2.7", path));
        ASSERT_EQ(ZRN_STATUS_OK, file.OpenFile(path));
        file.WriteInt(L"Settings", L"DeviceSideCount", count);
        ASSERT_EQ(ZRN_STATUS_OK, file.Flush());
    }
    // Starts the program and connects the far camera on the Connection panel.
    void StartAndConnect() {
        StartProgram();
        ConnectOnPanel(3, L"Ethernet", FarLink());
        ASSERT_TRUE(Until([&] { return LogCount(L"Open camera succeeded.  Finished reading camera state.") > 0; },
                          30000));
    }
    // Runs a tool of the test (a net-snmp tool, a controller script) and answers what it printed;
    // the tool is to end well unless told it reports an error.
    static std::string Run(const QStringList& command, bool succeeds = true) {
        std::string output;
        const int code = RunServing(QStringList{QStringLiteral("env"), QStringLiteral("MIBS=")} + command, output, 60000);
        if (succeeds) EXPECT_EQ(0, code) << output;
        else EXPECT_GT(code, 0) << output;
        return output;
    }
    static QStringList Snmp(const char* tool, uint16_t port, const QStringList& arguments) {
        return QStringList{QString::fromLatin1(tool), QStringLiteral("-v1"), QStringLiteral("-c"), QStringLiteral("kobalt"),
                           QStringLiteral("-On"), QStringLiteral("-r0"), QStringLiteral("-t"), QStringLiteral("30"),
                           QStringLiteral("127.0.0.1:%1").arg(port)} +
               arguments;
    }
    // A controller script's request whose reply holds the given count of bytes: the script waits
    // for them as long as a busy machine takes, not for a second as for a reply that may not come.
    static QStringList Script(const char* script, uint16_t port, const QString& request, int replyBytes) {
        return {QStringLiteral("/usr/bin/python3"), QString::fromStdString(Peer(script)), QStringLiteral("udp"),
                QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("--reply-bytes"),
                QString::number(replyBytes), request};
    }
    static QStringList SerialScript(const char* script, const std::string& tty, const QString& request, int replyBytes) {
        return {QStringLiteral("/usr/bin/python3"), QString::fromStdString(Peer(script)), QStringLiteral("serial"),
                QString::fromStdString(tty), QStringLiteral("--reply-bytes"), QString::number(replyBytes), request};
    }
    // Whether the far camera was sent to the preset.
    bool WentToPreset(int preset) {
        for (const auto& r : m_far.Requests())
            if (r.command1 == 0 && r.command2 == 0x07 && r.data2 == preset) return true;
        return false;
    }
    size_t Pans(uint8_t direction) {
        size_t n = 0;
        for (const auto& r : m_far.Requests())
            if (r.command2 % 2 == 0 && (r.command2 & direction)) ++n;
        return n;
    }
    bool AnyPortBound() const {
        for (uint16_t port : m_ports)
            if (zrntest::IsLoopbackUdpPortBound(port)) return true;
        return false;
    }

    pelcodtest::FarCamera m_far;
    std::array<uint16_t, 4> m_ports{};
};

}  // namespace

TEST_F(DeviceSideE2e, TheConnectedCameraAnswersOnEveryConfiguredPort) {
    WriteProfile(Entries());
    StartAndConnect();
    ASSERT_FALSE(HasFailure());
    const int protocols[] = {4, 3, 6, 13};
    for (size_t i = 0; i < m_ports.size(); ++i)
        EXPECT_EQ(1u, LogCount(L"Device side - Protocol " + std::to_wstring(protocols[i]) + L" on 127.0.0.1:" +
                               std::to_wstring(m_ports[i]) + L" for camera " + FarLink() + L" answering"))
            << protocols[i];

    // NTCIP: net-snmp's tools read the camera and send it to a preset. A Set with one binding
    // refused changes nothing: the preset of its other binding is not gone to.
    const uint16_t ntcip = m_ports[0], pelcod = m_ports[1], cohu = m_ports[2], relay = m_ports[3];
    std::string out = Run(Snmp("snmpget", ntcip, {QString::fromLatin1(kNtcip) + "6.1.2.0"}));
    EXPECT_NE(std::string::npos, out.find(std::string(kNtcip) + "6.1.2.0 = INTEGER: 2")) << out;
    out = Run(Snmp("snmpset", ntcip,
                   {QString::fromLatin1(kNtcip) + "7.3.1.0", QStringLiteral("i"), QStringLiteral("4"),
                    QString::fromLatin1(kNtcip) + "7.3.2.0", QStringLiteral("i"), QStringLiteral("999")}),
              false);
    EXPECT_NE(std::string::npos, out.find("(badValue)")) << out;
    out = Run(Snmp("snmpset", ntcip, {QString::fromLatin1(kNtcip) + "7.3.1.0", QStringLiteral("i"), QStringLiteral("7")}));
    EXPECT_NE(std::string::npos, out.find(std::string(kNtcip) + "7.3.1.0 = INTEGER: 7")) << out;
    EXPECT_TRUE(Until([&] { return m_far.LastPreset() == 7; }, 30000)) << "the far camera went to " << m_far.LastPreset();
    EXPECT_FALSE(WentToPreset(4));

    // Pelco-D: pan right at speed 32 and set preset 6 in one datagram, each answered with the
    // general response; the camera pans and stores the preset.
    const size_t right = Pans(0x02);
    EXPECT_EQ("FF010023FF01000A\n",
              Run(Script("pelcod_controller.py", pelcod, QStringLiteral("raw:FF010002200023FF01000300060A"), 8)));
    EXPECT_TRUE(Until([&] { return Pans(0x02) > right && m_far.Presets().count(6) > 0; }, 30000))
        << "the pan right or the preset did not reach the far camera";

    // Cohu: pan left to the broadcast address, acknowledged; the camera pans.
    const size_t left = Pans(0x04);
    EXPECT_EQ("06\n", Run(Script("cohu_controller.py", cohu, QStringLiteral("FF:PL"), 1)));
    EXPECT_TRUE(Until([&] { return Pans(0x04) > left; }, 30000)) << "no pan left reached the far camera";

    // The pass-through: a pan query relayed unchanged, and the camera's own answer back.
    const size_t before = m_far.Requests().size();
    out = Run(Script("pelcod_controller.py", relay, QStringLiteral("raw:FF010051000052"), 7));
    EXPECT_EQ(0u, out.rfind("FF010059", 0)) << out;
    EXPECT_EQ(15u, out.size()) << out;  // seven bytes and the line's end
    EXPECT_GT(m_far.Requests().size(), before);

    // Disconnected, nothing listens any more.
    DisconnectAndExpectIdle();
    EXPECT_FALSE(AnyPortBound());
}

// Feeds on serial lines: Pelco-D and Cohu controllers on socat pty pairs, and net-snmp's tools
// through a bridge that frames their requests in HDLC on a third pair.
TEST_F(DeviceSideE2e, SerialFeedsAnswerControllersAndManagers) {
    std::array<SocatPtyPair, 3> lines;
    for (SocatPtyPair& line : lines) ASSERT_TRUE(line.Start());
    const int protocols[] = {3, 6, 5};
    std::deque<std::wstring> entries;
    for (size_t i = 0; i < lines.size(); ++i)
        entries.push_back(L"protocol=" + std::to_wstring(protocols[i]) + L"&camera=" + FarLink() + L"&serial=" +
                          lines[i].WideA() + L"&baud=9600");
    WriteProfile(entries);
    StartAndConnect();
    ASSERT_FALSE(HasFailure());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(1u, LogCount(L"Device side - Protocol " + std::to_wstring(protocols[i]) + L" on " + lines[i].WideA() +
                               L" at 9600 baud for camera " + FarLink() + L" answering"))
            << protocols[i];

    // Pelco-D: a stray start byte before a frame, then two frames in one write.
    const size_t right = Pans(0x02);
    EXPECT_EQ("FF010023\n", Run(SerialScript("pelcod_controller.py", lines[0].B(),
                                              QStringLiteral("raw:AAFFFF010002200023"), 4)));
    EXPECT_TRUE(Until([&] { return Pans(0x02) > right; }, 30000)) << "no pan right reached the far camera";
    EXPECT_EQ("FF010023FF010009\n", Run(SerialScript("pelcod_controller.py", lines[0].B(),
                                                      QStringLiteral("raw:FF010002200023FF010003000509"), 8)));
    EXPECT_TRUE(Until([&] { return m_far.Presets().count(5) > 0; }, 30000)) << "preset 5 was not stored";

    // Cohu: pan left and pan stop in one write, both acknowledged; the camera pans.
    const size_t left = Pans(0x04);
    EXPECT_EQ("0606\n", Run(SerialScript("cohu_controller.py", lines[1].B(), QStringLiteral("raw:F8FF504C83F8FF50538C"), 2)));
    EXPECT_TRUE(Until([&] { return Pans(0x04) > left; }, 30000)) << "no pan left reached the far camera";

    // NTCIP in HDLC frames: net-snmp's tools through the bridge read the camera and send it to a
    // preset.
    const uint16_t manager = zrntest::FreeLoopbackUdpPort();
    TempFolder folder;
    PeerProcess bridge;
    ASSERT_TRUE(bridge.Start({"/usr/bin/python3", Peer("hdlc_snmp_bridge.py"), lines[2].B(), "--manager",
                              std::to_string(manager), "1", folder.Path() + "/answers", "--answer-wait", "30"}));
    // A busy machine may take a while to start the interpreter; a bridge that ended is said so.
    ASSERT_TRUE(Until([&] { return zrntest::IsLoopbackUdpPortBound(manager) || !bridge.IsRunning(); }, 30000));
    ASSERT_TRUE(bridge.IsRunning()) << "the HDLC bridge ended before it bound 127.0.0.1:" << manager;
    ASSERT_TRUE(zrntest::IsLoopbackUdpPortBound(manager)) << "the HDLC bridge did not bind 127.0.0.1:" << manager;
    std::string out = Run(Snmp("snmpget", manager, {QString::fromLatin1(kNtcip) + "6.1.2.0"}));
    EXPECT_NE(std::string::npos, out.find(std::string(kNtcip) + "6.1.2.0 = INTEGER: 2")) << out;
    out = Run(Snmp("snmpset", manager, {QString::fromLatin1(kNtcip) + "7.3.1.0", QStringLiteral("i"), QStringLiteral("9")}));
    EXPECT_NE(std::string::npos, out.find(std::string(kNtcip) + "7.3.1.0 = INTEGER: 9")) << out;
    EXPECT_TRUE(Until([&] { return m_far.LastPreset() == 9; }, 30000)) << "the far camera went to " << m_far.LastPreset();

    DisconnectAndExpectIdle();
}

// No entry, or a list whose count is 0 (entries left in the file but switched off): the
// connected camera opens no port and the log has no line of the device side.
namespace {

struct DeviceSideSetting {
    const char* name;
    bool entries;
    int count;
};

class DeviceSideOffE2e : public DeviceSideE2e, public ::testing::WithParamInterface<DeviceSideSetting> {};

}  // namespace

TEST_P(DeviceSideOffE2e, TheConnectedCameraOpensNoPort) {
    WriteProfile(GetParam().entries ? Entries() : std::deque<std::wstring>{}, GetParam().count);
    StartAndConnect();
    EXPECT_FALSE(AnyPortBound());
    EXPECT_EQ(0u, LogCount(L"Device side - "));
    DisconnectAndExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Settings, DeviceSideOffE2e,
                         ::testing::Values(DeviceSideSetting{"NoEntry", false, -1},
                                           DeviceSideSetting{"CountZero", true, 0}),
                         [](const ::testing::TestParamInfo<DeviceSideSetting>& info) { return std::string(info.param.name); });
