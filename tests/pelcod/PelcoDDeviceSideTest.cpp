// The Pelco-D device side, driven by a controller script written from the public frame format,
// over UDP on loopback and over a pty pair. The camera object that plays the device is linked to
// a far Pelco-D camera, so every change it is asked for really goes out.
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "../support/CommandOutput.h"
#include "../support/LogCapture.h"
#include "../support/LoopbackUdp.h"
#include "../support/PeerProcess.h"
#include "../support/SettingReport.h"
#include "PelcoDCameraHarness.h"
#include "camera/DeviceSideFeed.h"
#include "camera/MessageCallbackRebootDevice.h"
#include "passthrough/MessagePassThrough.h"
#include "pelcod/MessagePelcoD.h"
#include "support/CameraCompletion.h"

using namespace pelcodtest;

namespace {

std::string Script() { return std::string(ZRN_SOURCE_DIR) + "/tests/peers/pelcod_controller.py"; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int FreeUdpPort() { return zrntest::FreeLoopbackUdpPort(); }

std::string Hex(std::vector<int> bytes) {
    std::string s;
    char b[4];
    for (int v : bytes) {
        std::snprintf(b, sizeof(b), "%02X", v & 0xFF);
        s += b;
    }
    return s;
}

}  // namespace

class PelcoDDeviceSidePeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_MessagePassThrough::RegisterFactoryRows();
        using C = ZRN_Camera;
        m_camera.Camera().AddFeatures({C::ZRN_FEATURE_IMAGE_STABILIZATION, C::ZRN_FEATURE_MAX_DIGITAL_ZOOM,
                                       C::ZRN_FEATURE_ON_SCREEN_MENU, C::ZRN_FEATURE_DEFOG, C::ZRN_FEATURE_SHUTTER_SPEED,
                                       C::ZRN_FEATURE_VIDEO_OUTPUT_FORMAT, C::ZRN_FEATURE_MAX_AGC,
                                       C::ZRN_FEATURE_ZOOM_SPEED, C::ZRN_FEATURE_PRESETS, C::ZRN_FEATURE_TOURS,
                                       C::ZRN_FEATURE_PASS_THROUGH});
        ASSERT_TRUE(m_camera.LinkUdp(m_far));
        m_camera.MarkOpened();
    }
    void TearDown() override { m_feed.reset(); }

    void OpenUdp(bool allowReset = false) {
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = 3;
        entry.port = m_port = FreeUdpPort();
        entry.allowResetCommands = allowReset;
        m_feed = std::make_unique<ZRN_DeviceSideFeed>(&Camera(), entry);
        ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
    }
    // Sends the requests and answers one reply line each.
    std::vector<std::string> Ask(std::vector<std::string> requests) {
        std::vector<std::string> args = {"/usr/bin/python3", Script(), "udp", "127.0.0.1", std::to_string(m_port)};
        args.insert(args.end(), requests.begin(), requests.end());
        CommandOutput out;
        out.Run(args, 60);
        EXPECT_EQ(0, out.exitCode) << out.text;
        m_camera.WaitIdle();
        return Lines(out.text);
    }
    ZRN_Camera& Camera() { return m_camera.Camera(); }
    // The camera reads the value of a setting from its device (a read operation's id).
    void Reported(uint32_t readId, uint32_t value) {
        auto* report = new zrntest::SettingReport(static_cast<int32_t>(value));
        report->SetCamera(&Camera());
        report->SetMessageId(readId);
        ASSERT_EQ(ZRN_STATUS_OK, Camera().QueueMessage(report));
        ASSERT_TRUE(m_camera.WaitIdle());
    }

    LogCapture m_log;
    FarCamera m_far;
    LinkedCamera m_camera;
    std::unique_ptr<ZRN_DeviceSideFeed> m_feed;
    int m_port = 0;
};

TEST_F(PelcoDDeviceSidePeer, StandardCommandsAddressesAndChecksums) {
    OpenUdp();
    const auto lines = Ask({"01:00:04:20:00", "02:00:04:20:00", "02:00:45:00:00", "bad:01:00:04:20:00"});
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("FF010025", lines[0]);
    EXPECT_EQ("-", lines[1]);
    // The query to address 2 is answered as address 1: 18 bytes of model answer.
    EXPECT_EQ(36u, lines[2].size());
    EXPECT_EQ("FF01", lines[2].substr(0, 4));
    EXPECT_EQ("-", lines[3]);
    EXPECT_GE(m_log.Count(L"Ignoring non-broadcast message meant for device with ID 2"), 1u);
    // Pan left at speed 32 of 64 reached the far camera; tilt stopped.
    bool panned = false;
    for (const auto& r : m_far.Requests()) panned = panned || (r.command2 & 0x04);
    EXPECT_TRUE(panned);
    EXPECT_EQ(ScaleSpeed(-32, 64, 65535), Camera().GetAxisStates()[0].m_speed.load());
}

TEST_F(PelcoDDeviceSidePeer, PanQueryAnswersThePosition) {
    Camera().GetCameraParameters()->GetAxis(0).m_readPosition = 9000;
    OpenUdp();
    const auto lines = Ask({"01:00:51:00:00"});
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(Hex({0xFF, 1, 0, 0x59, 0x23, 0x28, (1 + 0x59 + 0x23 + 0x28) % 256}), lines[0]);
}

TEST_F(PelcoDDeviceSidePeer, ResetCommandsNeedTheSetting) {
    OpenUdp(false);
    auto lines = Ask({"01:00:0F:00:00", "01:00:29:00:00"});
    EXPECT_EQ((std::vector<std::string>{"-", "-"}), lines);
    EXPECT_GE(m_log.Count(L"allow reset commands"), 1u);
    EXPECT_FALSE(Camera().IsAcceptMotorBoardReset());

    OpenUdp(true);
    lines = Ask({"01:00:0F:00:00"});
    EXPECT_EQ((std::vector<std::string>{"FF010010"}), lines);
    // The reboot was posted once the answer was written: the camera scheduled its reset.
    DrainWorker();
    EXPECT_TRUE(Camera().IsAcceptMotorBoardReset());
}

// Every complete request in a datagram or a serial read is answered, in order, and a frame
// whose checksum fails gives up one byte only: a stray 0xFF does not take the frame behind it.
TEST_F(PelcoDDeviceSidePeer, EveryRequestInADatagramOrAReadAndAStrayStartByte) {
    const std::string panAndPreset6 = "raw:FF010002200023FF01000300060A";
    const std::string strayStart = "raw:AAFFFF010002200023";
    struct Row {
        const char* link;
        std::string request;
        const char* answer;
    };
    SocatPtyPair pty;
    ASSERT_TRUE(pty.Start());
    const Row rows[] = {
        {"udp", panAndPreset6, "FF010023FF01000A"},
        {"udp", strayStart, "FF010023"},
        {"serial", panAndPreset6, "FF010023FF01000A"},
        {"serial", strayStart, "FF010023"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.link) + " " + row.request);
        const bool serial = std::string(row.link) == "serial";
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = 3;
        if (serial) entry.devicePath = pty.WideA();
        else entry.port = m_port = FreeUdpPort();
        m_feed = std::make_unique<ZRN_DeviceSideFeed>(&Camera(), entry);
        ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
        m_camera.WaitIdle();
        Camera().SavePreset(0);
        m_camera.WaitIdle();
        std::vector<std::string> args = {"/usr/bin/python3", Script(), row.link};
        if (serial) {
            args.push_back(pty.B());
        } else {
            args.push_back("127.0.0.1");
            args.push_back(std::to_string(m_port));
        }
        args.push_back(row.request);
        CommandOutput out;
        out.Run(args, 60);
        m_camera.WaitIdle();
        EXPECT_EQ((std::vector<std::string>{row.answer}), Lines(out.text));
        EXPECT_EQ(row.request == panAndPreset6 ? 5 : 0, Camera().GetLastSavedPreset());
        EXPECT_EQ(ScaleSpeed(32, 64, 65535), Camera().GetAxisStates()[0].m_speed.load());
        m_feed.reset();
    }
    EXPECT_GE(m_log.Count(L"Checksum 00 of a request is not 22"), 2u);
}

// Focus and iris move at the lens's speed setting, also once the lens has stopped.
TEST_F(PelcoDDeviceSidePeer, FocusAndIrisMoveAfterAStop) {
    OpenUdp();
    struct Row {
        const char* request;
        int axis;
        int sign;
        uint8_t command1;  // what reaches the far camera
    };
    const Row rows[] = {
        {"01:01:00:00:00", 3, -1, 0x01},  // focus near
        {"01:00:80:00:00", 3, 1, 0x00},   // focus far (command 2, bit 7)
        {"01:02:00:00:00", 4, -1, 0x02},  // iris open
        {"01:04:00:00:00", 4, 1, 0x04},   // iris close
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(1u, Ask({"01:00:00:00:00"}).size());  // everything stops
        m_far.ClearReadings();
        EXPECT_EQ(1u, Ask({row.request}).size());
        const ZRN_CameraAxisState& axis = Camera().GetAxisStates()[row.axis];
        EXPECT_EQ(4, axis.m_mode.load());
        EXPECT_EQ(row.sign * axis.m_speedSetting.load(), axis.m_speed.load());
        bool moved = false;
        for (const auto& r : m_far.Requests())
            moved = moved || (row.command1 ? (r.command1 & row.command1) != 0 : (r.command2 & 0x80) != 0);
        EXPECT_TRUE(moved);
    }
}

// Extended commands: each request, its answer and what it did to the camera object.
TEST_F(PelcoDDeviceSidePeer, ExtendedCommandsReachTheCamera) {
    OpenUdp();
    struct Row {
        const char* request;
        bool answered;
        std::function<bool(ZRN_Camera&)> check;
    };
    // The value the camera object was asked to write for an operation.
    auto written = [](uint32_t id, int32_t expected) {
        return [id, expected](ZRN_Camera& c) { return c.GetWriteValueOf(id) == expected; };
    };
    const int32_t agcWrite0 = Camera().GetWriteValueOf(189);
    const Row rows[] = {
        {"01:00:03:00:3C", true, [](ZRN_Camera& c) { return c.GetLastSavedPreset() == 59; }},
        {"01:00:03:00:50", true, written(186, 0)},
        {"01:00:03:00:52", true, written(186, 2)},
        {"01:00:03:00:56", true, written(72, 1200)},
        {"01:00:03:00:57", true, written(72, 100)},
        {"01:00:03:00:5F", true, written(223, 1)},
        {"01:00:03:00:46", true, written(240, 1)},
        {"01:00:03:00:63", false, nullptr},
        {"01:00:07:00:21", true, nullptr},
        {"01:00:25:00:03", true,
         [](ZRN_Camera& c) { return c.GetZoomSpeed() == c.NormalizeZoomSpeed(2, 0, 2); }},
        {"01:00:25:00:04", false, nullptr},
        {"01:00:2F:02:00", true, written(189, agcWrite0)},
        {"01:00:6F:04:06", true, written(191, 60)},
        {"01:00:6F:04:07", false, nullptr},
        {"01:00:7F:01:00", true, written(221, 17)},
        {"01:00:87:00:00", true, nullptr},
        {"01:00:87:07:01", false, nullptr},
        {"01:00:1F:00:01", true, [](ZRN_Camera& c) { return c.GetTourEditIndex() == 0; }},
        {"01:00:03:00:0A", true, [](ZRN_Camera& c) { return c.GetLastSavedPreset() == 9; }},
        {"01:00:21:00:00", true, [](ZRN_Camera& c) {
             ZRN_Camera::ZRN_stTourStep steps[ZRN_Camera::MAX_TOUR_STEPS];
             int32_t count = ZRN_Camera::MAX_TOUR_STEPS;
             c.GetTour(0, count, steps);
             return c.GetTourEditIndex() == -1 && count == 1 && steps[0].m_preset == 9 && steps[0].m_dwell == 10;
         }},
        {"01:00:21:00:00", false, nullptr},
        {"01:00:FF:00:00", false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const auto lines = Ask({row.request});
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(row.answered ? 8u : 1u, lines[0].size()) << lines[0];
        if (row.check) {
            EXPECT_TRUE(row.check(Camera()));
        }
    }
}

// With the camera's on-screen menu shown, iris open enters the menu item and drops the zoom, tilt
// and pan of its frame, focus far hides the menu; iris close and focus near (on a camera other
// than type 8) move the lens as they always do.
TEST_F(PelcoDDeviceSidePeer, MenuModeMapsIrisAndFocus) {
    OpenUdp();
    auto farSent = [&](std::function<bool(const FarCamera::Request&)> match) {
        for (const auto& r : m_far.Requests())
            if (match(r)) return true;
        return false;
    };
    // Each request, its answer, what the device side made of it and what became of the camera.
    struct Row {
        const char* request;
        const char* answer;
        const wchar_t* parsed;
        std::function<bool()> check;
    };
    const Row rows[] = {
        {"01:02:04:20:00", "FF010027", L"<Adr=1><OnScreenMenuEnter><TiltStop><PanStop>",
         [&] {
             return Camera().GetLastOnScreenMenuCommand() == 4 &&
                    !farSent([](const FarCamera::Request& r) { return (r.command2 & 0x06) != 0; });
         }},
        {"01:04:00:00:00", "FF010005", L"<Adr=1><IrisClose><TiltStop><PanStop>", nullptr},
        {"01:01:00:00:00", "FF010002", L"<Adr=1><FocusNear><TiltStop><PanStop>", nullptr},
        {"01:00:80:00:00", "FF010081", L"<PelcoD><HideOnScreenMenu>",
         [&] { return Camera().GetWriteValueOf(ZRN_MESSID_ON_SCREEN_MENU_SET) == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        Reported(ZRN_MESSID_ON_SCREEN_MENU_GET, 1);
        m_far.ClearReadings();
        m_log.Clear();
        EXPECT_EQ((std::vector<std::string>{row.answer}), Ask({row.request}));
        EXPECT_GE(m_log.Count(row.parsed), 1u);
        if (row.check) {
            EXPECT_TRUE(row.check());
        }
    }
}

// In pass-through mode a block-camera frame reaches the device side: 81 00 FF is answered as a
// general response and turns the camera's pass-through off, any other such frame fails with no
// answer, and Pelco-D frames are still served.
TEST_F(PelcoDDeviceSidePeer, PassThroughModeFrames) {
    OpenUdp();
    Reported(ZRN_MESSID_PASS_THROUGH_GET, 1);
    const auto lines = Ask({"raw:8101FF", "01:00:04:20:00", "raw:8100FF"});
    EXPECT_EQ((std::vector<std::string>{"-", "FF010025", "FF010001"}), lines);
    EXPECT_EQ(0, Camera().GetWriteValueOf(ZRN_MESSID_PASS_THROUGH_SET));
    // Outside pass-through mode the same frame is no request at all.
    OpenUdp();
    Reported(ZRN_MESSID_PASS_THROUGH_GET, 0);
    EXPECT_EQ((std::vector<std::string>{"-"}), Ask({"raw:8100FF"}));
}

// The cases that use the protocol's own device port (55001) run one at a time.
class PelcoDDeviceSideFixedPortPeer : public PelcoDDeviceSidePeer {};

// Where a feed listens and whom it answers.
TEST_F(PelcoDDeviceSideFixedPortPeer, FeedListensOnLoopbackOnlyForAllowedPeers) {
    struct Row {
        int32_t protocol;
        const wchar_t* local;
        int32_t port;
        ZRN_Status open;
    };
    const Row refused[] = {
        {3, L"0.0.0.0", 0, ZRN_STATUS_INVALID_PARAMETER},
        {13, L"", 0, ZRN_STATUS_INVALID_PARAMETER},  // the pass-through needs a port
        {6, L"", 0, ZRN_STATUS_NOT_IMPLEMENTED},     // no device side yet
        {3, L"not-an-address", 0, ZRN_STATUS_INVALID_PARAMETER},
    };
    for (const Row& row : refused) {
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = row.protocol;
        entry.localAddress = row.local;
        entry.port = row.port;
        ZRN_DeviceSideFeed feed(&Camera(), entry);
        EXPECT_EQ(row.open, feed.Open());
    }
    EXPECT_GE(m_log.Count(L"Refusing to listen on every interface"), 1u);

    // Without a port the protocol's device port (55001) on 127.0.0.1 only.
    {
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = 3;
        ZRN_DeviceSideFeed feed(&Camera(), entry);
        ASSERT_EQ(ZRN_STATUS_OK, feed.Open());
        EXPECT_EQ(55001, feed.GetLocalPort());
        m_port = 55001;
        EXPECT_EQ((std::vector<std::string>{"FF010025"}), Ask({"01:00:04:20:00"}));
        CommandOutput out;
        out.Run({"/usr/bin/python3", Script(), "udp", "127.0.0.2", "55001", "01:00:04:20:00"}, 60);
        EXPECT_EQ("-\n", out.text);
    }

    // An allowed list of 127.0.0.1 drops a sender bound to 127.0.0.2.
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = 3;
    entry.port = m_port = FreeUdpPort();
    entry.allowedPeers = {L"127.0.0.1"};
    m_feed = std::make_unique<ZRN_DeviceSideFeed>(&Camera(), entry);
    ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
    CommandOutput out;
    out.Run({"/usr/bin/python3", Script(), "udp", "127.0.0.1", std::to_string(m_port), "--bind", "127.0.0.2",
             "01:00:04:20:00"},
            60);
    EXPECT_EQ("-\n", out.text);
    EXPECT_GE(m_log.Count(L"Dropping a datagram from 127.0.0.2, not an allowed peer"), 1u);
    EXPECT_EQ(1u, m_feed->GetDroppedCount());
}

// The same device side on a pty pair.
TEST_F(PelcoDDeviceSidePeer, SerialLink) {
    SocatPtyPair link;
    ASSERT_TRUE(link.Start());
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = 3;
    entry.devicePath = link.WideA();
    m_feed = std::make_unique<ZRN_DeviceSideFeed>(&Camera(), entry);
    ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
    auto ask = [&](std::vector<std::string> requests) {
        std::vector<std::string> args = {"/usr/bin/python3", Script(), "serial", link.B()};
        args.insert(args.end(), requests.begin(), requests.end());
        CommandOutput out;
        out.Run(args, 60);
        m_camera.WaitIdle();
        return Lines(out.text);
    };
    EXPECT_EQ((std::vector<std::string>{"FF010025"}), ask({"01:00:04:20:00"}));
    // Pass-through on (preset 69) goes out to the far camera through the camera object.
    EXPECT_EQ((std::vector<std::string>{"FF010049"}), ask({"01:00:03:00:45"}));
    EXPECT_TRUE(m_far.PassThrough());
}

// Entries from the controller settings: none by default; an entry starts a feed for its own
// camera only, as one of the camera's responders.
TEST_F(PelcoDDeviceSideFixedPortPeer, SettingsEntriesStartFeedsForTheirCamera) {
    struct Row {
        const wchar_t* text;
        ZRN_Status status;
    };
    const Row rows[] = {
        {L"protocol=3&camera=127.0.0.1:1;1&port=1&peers=127.0.0.1,127.0.0.2&allowreset=1", ZRN_STATUS_OK},
        {L"protocol=13&camera=/dev/ttyUSB0&serial=/dev/ttyUSB1&baud=9600", ZRN_STATUS_OK},
        {L"protocol=3", ZRN_STATUS_INVALID_PARAMETER},
        {L"camera=127.0.0.1", ZRN_STATUS_INVALID_PARAMETER},
        {L"protocol=3&camera=x&port=70000", ZRN_STATUS_INVALID_PARAMETER},
        {L"protocol=3&camera=x&colour=red", ZRN_STATUS_INVALID_PARAMETER},
        {L"protocol=3&camera=x&allowreset=maybe", ZRN_STATUS_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        ZRN_DeviceSideFeed::Entry entry;
        std::wstring camera;
        EXPECT_EQ(row.status, ZRN_DeviceSideFeed::ParseEntry(row.text, entry, camera)) << row.text;
    }
    ZRN_DeviceSideFeed::Entry entry;
    std::wstring camera;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_DeviceSideFeed::ParseEntry(rows[0].text, entry, camera));
    EXPECT_EQ((std::vector<std::wstring>{L"127.0.0.1", L"127.0.0.2"}), entry.allowedPeers);
    EXPECT_TRUE(entry.allowResetCommands);

    // Off by default: no entries, no responder, nothing answers at the Pelco-D port.
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_DeviceSideFeed::StartFeeds(&Camera(), {}));
    EXPECT_EQ(0u, Camera().GetResponderCount());
    m_port = 55001;
    EXPECT_EQ((std::vector<std::string>{"-"}), Ask({"01:00:04:20:00"}));

    const std::wstring link = Camera().GetCommParams()->GetAddress().GetText();
    m_port = FreeUdpPort();
    const std::deque<std::wstring> entries = {
        L"protocol=3&camera=" + link + L"&port=" + std::to_wstring(m_port),
        L"protocol=3&camera=127.0.0.9:1&port=" + std::to_wstring(FreeUdpPort()),  // another camera
        L"protocol=6&camera=" + link + L"&port=" + std::to_wstring(FreeUdpPort()),  // no device side yet
    };
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, ZRN_DeviceSideFeed::StartFeeds(&Camera(), entries));
    EXPECT_EQ(1u, Camera().GetResponderCount());
    EXPECT_EQ((std::vector<std::string>{"FF010025"}), Ask({"01:00:04:20:00"}));
}

// Our own Pelco-D controller (a second camera object on the other end of a pty pair) against
// this device side: model query, preset goto and a position list.
TEST_F(PelcoDDeviceSidePeer, OurControllerAgainstTheDeviceSide) {
    SocatPtyPair link;
    ASSERT_TRUE(link.Start());
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = 3;
    entry.devicePath = link.WideA();
    m_feed = std::make_unique<ZRN_DeviceSideFeed>(&Camera(), entry);
    ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());

    auto controller = std::make_unique<PelcoDCamera>(6);
    ZRN_Address address;
    ASSERT_EQ(ZRN_STATUS_OK, address.Parse(link.WideB()));
    address.SetBaudRate(9600);
    address.SetByteSize(8);
    address.SetParity(0);
    address.SetStopBits(0);
    address.SetDeviceId(1);
    controller->GetCommParams()->SetResponseTimeout(1000);
    auto* transport = new ZRN_TransportSerial;
    ASSERT_EQ(ZRN_STATUS_OK, controller->SetAddressAndTransport(transport, address));
    transport->Start();
    auto run = [&](uint32_t id, std::vector<uint32_t> args) {
        ZRN_Message* m = nullptr;
        EXPECT_EQ(ZRN_STATUS_OK, CreateMessage(controller.get(), id, m));
        for (uint32_t a : args) m->AddArgUint(a);
        Completion done;
        m->SetCallback(&done, 0, 0, 0, false);
        controller->QueueMessage(m);
        EXPECT_TRUE(done.Wait(30000));
        zrntest::WaitForCameraCompletion(*controller, m);
        return done.Status();
    };
    EXPECT_EQ(ZRN_STATUS_OK, run(ZRN_MESSID_MODEL_GET, {}));
    EXPECT_EQ(L"CV390P-H.264", controller->GetDeviceText());
    EXPECT_EQ(ZRN_STATUS_OK, run(ZRN_MESSID_PRESET_GOTO, {2}));
    m_camera.WaitIdle();
    EXPECT_EQ(2, Camera().GetLastGotoPreset());
    EXPECT_EQ(ZRN_STATUS_OK, run(ZRN_MESSID_POSITION_LIST_SET, {0, 3, 65535, 9000}));
    m_camera.WaitIdle();
    EXPECT_EQ(9000, Camera().GetAxisStates()[0].m_position.load());
    controller->Close();
    DrainWorker();
    controller.reset();
    DrainWorker();
}
