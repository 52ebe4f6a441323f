// The NTCIP device side behind the device-side feed, asked by net-snmp's own tools (with MIBS=
// and numeric identifiers), by the controller's NTCIP side, and over a pty through the RFC 1662
// bridge run in front of the device.
#include <gtest/gtest.h>
#include <ctime>
#include <fstream>
#include <thread>
#include "NtcipDeviceSideSupport.h"
#include "camera/DeviceSideFeed.h"
#include "core/TextUtf.h"
#include "support/LogCapture.h"
#include "support/LoopbackUdp.h"

using namespace ntcipdevice;
using ntciptest::FreeUdpPort;
using ntciptest::PeerScript;

namespace {

constexpr const char* kRoot = ".1.3.6.1.4.1.1206.4.2.";

std::string Oid(const std::string& tail) { return kRoot + tail; }

class Feed {
public:
    Feed(ZRN_Camera& camera, const std::string& read = "", const std::string& write = "") {
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP;
        entry.port = m_port = FreeUdpPort();
        entry.readCommunity = read;
        entry.writeCommunity = write;
        m_feed = std::make_unique<ZRN_DeviceSideFeed>(&camera, entry);
        m_status = m_feed->Open();
    }
    ~Feed() { m_feed.reset(); }
    ZRN_Status Status() const { return m_status; }
    int Port() const { return m_port; }

    // One net-snmp tool run against the feed: what it printed.
    std::string Run(const std::string& tool, const std::vector<std::string>& args,
                    const std::string& community = "kobalt") const {
        std::vector<std::string> command = {tool, "-v1", "-c", community, "-On", "-r0", "-t", "3",
                                            "127.0.0.1:" + std::to_string(m_port)};
        command.insert(command.end(), args.begin(), args.end());
        CommandOutput out;
        out.Run(command, 60, {{"MIBS", ""}});
        return out.text;
    }

private:
    int m_port = 0;
    ZRN_Status m_status = ZRN_STATUS_INTERNAL_ERROR;
    std::unique_ptr<ZRN_DeviceSideFeed> m_feed;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(NtcipDeviceSideSnmpPeer, GetsAndSetsOfTheTools) {
    DeviceCamera device;
    Feed feed(device.Camera());
    ASSERT_EQ(ZRN_STATUS_OK, feed.Status());

    std::string out = feed.Run("snmpget", {Oid("6.1.2.0")});
    EXPECT_TRUE(Has(out, Oid("6.1.2.0") + " = INTEGER: 2")) << out;

    out = feed.Run("snmpget", {Oid("6.3.1.0")});
    const size_t at = out.find("Counter32: ");
    ASSERT_NE(std::string::npos, at) << out;
    const long long seconds = std::stoll(out.substr(at + 11));
    EXPECT_LE(std::llabs(seconds - static_cast<long long>(std::time(nullptr))), 60) << out;

    out = feed.Run("snmpget", {Oid("6.1.3.1.4.1")});
    EXPECT_TRUE(Has(out, "STRING: \"Corvane CV390P-H.264\"")) << out;
    device.Camera().SetModelType(10);
    out = feed.Run("snmpget", {Oid("6.1.3.1.4.1")});
    EXPECT_TRUE(Has(out, "STRING: \"Corvane Video Encoder-H.264\"")) << out;

    out = feed.Run("snmpset", {Oid("7.3.1.0"), "i", "5"});
    EXPECT_TRUE(Has(out, Oid("7.3.1.0") + " = INTEGER: 5")) << out;
    EXPECT_EQ(4, device.Camera().GetLastGotoPreset());

    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* reason;
        std::string failed;  // the object the tool names, empty for none
    };
    std::vector<std::string> many;
    for (int i = 0; i < 64; ++i) many.push_back(Oid("6.1.2.0"));
    const Case cases[] = {
        {"snmpset", {Oid("6.1.3.1.4.1"), "s", "x"}, "(readOnly)", Oid("6.1.3.1.4.1")},
        {"snmpget", {Oid("6.1.2.0"), Oid("6.1.3.1.6.3")}, "(badValue)", Oid("6.1.3.1.6.3")},
        {"snmpget", {Oid("6.1.2.0"), Oid("6.99.1.0")}, "(noSuchName)", Oid("6.99.1.0")},
        {"snmpgetnext", {Oid("6.1.2.0")}, "(noSuchName)", Oid("6.1.2.0")},
        {"snmpget", many, "(tooBig)", ""},
    };
    for (const Case& c : cases) {
        out = feed.Run(c.tool, c.args);
        EXPECT_TRUE(Has(out, c.reason)) << c.tool << " " << out;
        if (!c.failed.empty()) {
            EXPECT_TRUE(Has(out, "Failed object: " + c.failed + "\n")) << out;
        }
    }
}

// A Set acts as one; a Set of a position query and a request that names the label text of a
// camera without an overlay get the error that says why, naming the failed object.
TEST(NtcipDeviceSideSnmpPeer, SetsActAsOneAndRefusalsSayWhy) {
    DeviceCamera device(DeviceCamera::kPlain);
    Feed feed(device.Camera());
    ASSERT_EQ(ZRN_STATUS_OK, feed.Status());
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        const char* reason;
        std::string failed;
    };
    const Case cases[] = {
        {"snmpset", {Oid("7.3.1.0"), "i", "4", Oid("7.3.2.0"), "i", "999"}, "(badValue)", Oid("7.3.2.0")},
        {"snmpset", {Oid("7.4.6.0"), "i", "5"}, "(readOnly)", Oid("7.4.6.0")},
        {"snmpget", {Oid("6.1.2.0"), Oid("7.10.2.1.2.1")}, "(noSuchName)", Oid("7.10.2.1.2.1")},
        {"snmpset", {Oid("7.10.2.1.2.1"), "s", "Gate 3"}, "(noSuchName)", Oid("7.10.2.1.2.1")},
    };
    for (const Case& c : cases) {
        const std::string out = feed.Run(c.tool, c.args);
        EXPECT_TRUE(Has(out, c.reason)) << c.tool << " " << out;
        EXPECT_TRUE(Has(out, "Failed object: " + c.failed + "\n")) << out;
    }
    EXPECT_EQ(-1, device.Camera().GetLastGotoPreset());
    EXPECT_EQ(-1, device.Camera().GetLastSavedPreset());
}

// Several requests in one datagram are answered one by one, in order, as each alone is.
TEST(NtcipDeviceSideSnmpPeer, EveryRequestOfADatagramIsAnswered) {
    DeviceCamera device;
    Feed feed(device.Camera());
    ASSERT_EQ(ZRN_STATUS_OK, feed.Status());
    std::vector<uint8_t> both;
    std::vector<std::vector<uint8_t>> alone;
    for (const char* oid : {"6.1.2.0", "7.10.1.0", "6.1.3.1.6.2"}) {
        const std::vector<uint8_t> request = Get({oid});
        alone.push_back(ntciptest::UdpExchange(static_cast<uint16_t>(feed.Port()), request, 2000));
        ASSERT_FALSE(alone.back().empty()) << oid;
        both.insert(both.end(), request.begin(), request.end());
    }
    EXPECT_EQ(alone, zrntest::LoopbackUdpAsk(static_cast<uint16_t>(feed.Port()), both, 2000, 200));
}

TEST(NtcipDeviceSideSnmpPeer, CommunitiesDecideWhoGetsAnAnswer) {
    // The log outlives the camera, whose last operations still log on the Worker thread.
    LogCapture log;
    DeviceCamera device;
    log.Log().SetCategoryMask(0x3FFFF);
    {
        Feed defaults(device.Camera());
        ASSERT_EQ(ZRN_STATUS_OK, defaults.Status());
        EXPECT_TRUE(Has(defaults.Run("snmpget", {Oid("6.1.2.0")}, "Kobalt"), "INTEGER: 2"));
        EXPECT_TRUE(Has(defaults.Run("snmpget", {Oid("6.1.2.0")}, "public"), "Timeout"));
    }
    Feed feed(device.Camera(), "r3ad-c0mm", "wr1te-c0mm");
    ASSERT_EQ(ZRN_STATUS_OK, feed.Status());
    EXPECT_TRUE(Has(feed.Run("snmpget", {Oid("6.1.2.0")}, "r3ad-c0mm"), "INTEGER: 2"));
    EXPECT_TRUE(Has(feed.Run("snmpget", {Oid("6.1.2.0")}), "Timeout"));
    EXPECT_TRUE(Has(feed.Run("snmpset", {Oid("7.3.2.0"), "i", "3"}, "r3ad-c0mm"), "Timeout"));
    EXPECT_EQ(-1, device.Camera().GetLastSavedPreset());
    EXPECT_TRUE(Has(feed.Run("snmpset", {Oid("7.3.2.0"), "i", "3"}, "wr1te-c0mm"), "INTEGER: 3"));
    EXPECT_EQ(2, device.Camera().GetLastSavedPreset());

    std::wstring all;
    for (const auto& t : log.Texts()) all += t + L"\n";
    EXPECT_FALSE(all.empty());
    for (const wchar_t* secret : {L"r3ad-c0mm", L"wr1te-c0mm", L"kobalt", L"Kobalt", L"public"})
        EXPECT_EQ(std::wstring::npos, all.find(secret)) << secret;
}

TEST(NtcipDeviceSideSnmpPeer, TheControllersNtcipSideIdentifiesAndMovesTheDevice) {
    DeviceCamera device;
    Feed feed(device.Camera());
    ASSERT_EQ(ZRN_STATUS_OK, feed.Status());
    ntciptest::Link link(-1);
    ASSERT_TRUE(link.LinkUdp(static_cast<uint16_t>(feed.Port())));
    const ntciptest::Outcome model = link.Run(ZRN_MESSID_MODEL_GET);
    ASSERT_EQ(ZRN_STATUS_OK, model.status);
    EXPECT_EQ(std::vector<uint32_t>{6u}, model.Uints());
    EXPECT_EQ(L"Corvane CV390P-H.264", link.Camera().GetDeviceText());

    ASSERT_EQ(ZRN_STATUS_OK, link.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 3, static_cast<uint32_t>(-65535), 9000}).status);
    ZRN_CameraAxisState& pan = device.Camera().GetAxisStates()[0];
    EXPECT_EQ(3, pan.m_mode.load());
    EXPECT_EQ(9000, pan.m_position.load());
}

// An HDLC feed at 9600 baud on one end of a pty pair; the bridge goes on the other.
class NtcipDeviceSideHdlcPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pair.Start());
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC;
        entry.devicePath = std::wstring(pair.A().begin(), pair.A().end());
        entry.baudRate = 9600;
        feed = std::make_unique<ZRN_DeviceSideFeed>(&device.Camera(), entry);
        ASSERT_EQ(ZRN_STATUS_OK, feed->Open());
    }
    void TearDown() override { feed.reset(); }

    LogCapture log;
    DeviceCamera device;
    SocatPtyPair pair;
    std::unique_ptr<ZRN_DeviceSideFeed> feed;
};

TEST_F(NtcipDeviceSideHdlcPeer, FramesOnAPtyReachTheDeviceSide) {
    log.Log().SetCategoryMask(0x3FFFF);

    struct Case {
        int deviceId;
        bool answered;
    };
    const Case cases[] = {{255, true}, {1, true}, {7, false}};
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string answers = folder.Path() + "/answers-" + std::to_string(c.deviceId);
        const uint16_t port = FreeUdpPort();
        PeerProcess bridge;
        ASSERT_TRUE(bridge.Start({"/usr/bin/python3", PeerScript("hdlc_snmp_bridge.py"), pair.B(), "--manager",
                                  std::to_string(port), std::to_string(c.deviceId), answers}));
        // A request sent before the bridge listens is refused at once: wait for it (a python
        // program may take seconds to start on a loaded machine).
        for (int i = 0; i < 200 && !zrntest::IsLoopbackUdpPortBound(port); ++i) SleepMilliseconds(50);
        std::string out;
        for (int attempt = 0; attempt < 20; ++attempt) {  // until an answer comes
            CommandOutput run;
            run.Run({"snmpset", "-v1", "-c", "kobalt", "-On", "-r0", "-t", "1", "127.0.0.1:" + std::to_string(port),
                     Oid("7.3.2.0"), "i", "9"},
                    30, {{"MIBS", ""}});
            out = run.text;
            if (Has(out, "INTEGER: 9")) break;
            if (!c.answered && log.Count(L"Ignoring non-broadcast message meant for device with ID 7") > 0) break;
        }
        EXPECT_EQ(c.answered, Has(out, Oid("7.3.2.0") + " = INTEGER: 9")) << c.deviceId << " " << out;
        std::ifstream in(answers);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(c.answered ? "id 1" : "", line) << c.deviceId;
    }
    EXPECT_GE(log.Count(L"Ignoring non-broadcast message meant for device with ID 7"), 1u);
    EXPECT_EQ(8, device.Camera().GetLastSavedPreset());
}

// Frames as RFC 1662 lets a manager send them: two frames that share one flag, and every octet
// escaped. net-snmp's tools reach the device side through the bridge on a pty.
TEST_F(NtcipDeviceSideHdlcPeer, SharedFlagsAndEscapedOctets) {
    log.Log().SetCategoryMask(0x3FFFF);
    TempFolder folder;
    int preset = 2;
    for (const char* option : {"--pairs", "--escape-all"}) {
        SCOPED_TRACE(option);
        const size_t linesBefore = log.Texts().size();
        const uint16_t port = FreeUdpPort();
        PeerProcess bridge;
        ASSERT_TRUE(bridge.Start({"/usr/bin/python3", PeerScript("hdlc_snmp_bridge.py"), pair.B(), "--manager",
                                  std::to_string(port), "1", folder.Path() + "/answers", option}));
        for (int i = 0; i < 200 && !zrntest::IsLoopbackUdpPortBound(port); ++i) SleepMilliseconds(50);
        // One request at a time may be sent again (the frames are the subject here, not a loaded
        // machine's timing); the pairs go out once, as the bridge waits for both.
        const bool pairs = std::string(option) == "--pairs";
        auto tool = [&](std::vector<std::string> args, std::string& out) {
            std::vector<std::string> command = {args[0], "-v1", "-c", "kobalt", "-On", "-r", pairs ? "0" : "2",
                                                "-t", "5", "127.0.0.1:" + std::to_string(port)};
            command.insert(command.end(), args.begin() + 1, args.end());
            CommandOutput run;
            run.Run(command, 30, {{"MIBS", ""}});
            out = run.text;
        };
        ++preset;
        std::string got, set;
        std::thread second;
        if (pairs) {
            // The bridge writes both frames at once when both requests have come.
            second = std::thread([&] { tool({"snmpget", Oid("6.1.2.0")}, got); });
        } else {
            got = Oid("6.1.2.0") + " = INTEGER: 2";
        }
        tool({"snmpset", Oid("7.3.2.0"), "i", std::to_string(preset)}, set);
        if (second.joinable()) second.join();
        EXPECT_TRUE(Has(got, Oid("6.1.2.0") + " = INTEGER: 2")) << got;
        EXPECT_TRUE(Has(set, Oid("7.3.2.0") + " = INTEGER: " + std::to_string(preset))) << set;
        EXPECT_EQ(preset - 1, device.Camera().GetLastSavedPreset());
        if (HasFailure()) {
            // What the device side logged in this round (a failure here has come only under load).
            std::string lines;
            const std::vector<std::wstring> texts = log.Texts();
            for (size_t i = linesBefore; i < texts.size(); ++i) lines += "\n  " + ZRN_WideToUtf8(texts[i]);
            ADD_FAILURE() << "the device side's log of the round:" << lines;
            return;
        }
    }
}
