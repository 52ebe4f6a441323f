// The Cohu device side: a camera object linked to a far Cohu camera plays a Cohu camera. The
// requests come from a controller script written from the public frame format (over a pty pair
// and UDP through the device-side feed), from our own Cohu controller, or are handed to the
// codec directly; every table checks the answer and what the request did to the camera object.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "../support/CommandOutput.h"
#include "../support/LogCapture.h"
#include "../support/LoopbackUdp.h"
#include "../support/PeerProcess.h"
#include "../support/SettingReport.h"
#include "CohuCameraHarness.h"
#include "CohuTestSupport.h"
#include "camera/DevicePropertiesPlain.h"
#include "camera/DeviceSideFeed.h"
#include "support/CameraCompletion.h"

using namespace cohutest;

namespace {

std::atomic<uint32_t> g_multidropId{1};

// Device properties whose multidrop id the test chooses.
class TestProperties : public ZRN_DevicePropertiesPlain {
public:
    uint32_t GetMultidropId() override { return g_multidropId.load(); }
};
ZRN_IDeviceProperties* MakeTestProperties() { return new TestProperties; }

std::string Script() { return std::string(ZRN_SOURCE_DIR) + "/tests/peers/cohu_controller.py"; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof(b), "%02X", v);
        s += b;
    }
    return s;
}

// The answer of a response: ACK, then the response frame.
std::vector<uint8_t> Response(uint8_t address, const std::string& text) {
    std::vector<uint8_t> out = {0x06};
    const Frame f = CohuFrame(address, text);
    out.insert(out.end(), f.begin(), f.end());
    return out;
}

int FreeUdpPort() { return zrntest::FreeLoopbackUdpPort(); }

const std::vector<uint8_t> kAck = {0x06};
const std::vector<uint8_t> kNak = {0x15};
const std::vector<uint8_t> kNone = {};

}  // namespace

class CohuDeviceSidePeer : public ::testing::Test {
public:
    void WaitIdle() { m_camera->WaitIdle(); }

protected:
    static void SetUpTestSuite() { ZRN_IDeviceProperties::SetFactory(&MakeTestProperties); }
    static void TearDownTestSuite() { ZRN_IDeviceProperties::SetFactory(nullptr); }

    void SetUp() override {
        g_multidropId = 1;
        m_camera = std::make_unique<LinkedCamera>(6);
        using C = ZRN_Camera;
        Camera().AddFeatures({C::ZRN_FEATURE_PRESETS, C::ZRN_FEATURE_TOURS, C::ZRN_FEATURE_PASS_THROUGH,
                              C::ZRN_FEATURE_WHITE_BALANCE, C::ZRN_FEATURE_SHUTTER_SPEED, C::ZRN_FEATURE_MAX_AGC,
                              C::ZRN_FEATURE_VIDEO_OUTPUT_FORMAT, C::ZRN_FEATURE_ZONES, C::ZRN_FEATURE_ID_DISPLAY});
        ASSERT_TRUE(m_camera->LinkUdp(m_far));
        m_camera->MarkOpened();
    }
    void TearDown() override {
        m_feed.reset();
        m_camera.reset();
    }

    CohuCamera& Camera() { return m_camera->Camera(); }
    ZRN_CameraParameters& Params() { return m_camera->Params(); }

    // The camera reads the value of a setting from its device (a read operation's id).
    void Reported(uint32_t readId, int32_t value) {
        auto* report = new zrntest::SettingReport(value);
        report->SetCamera(&Camera());
        report->SetMessageId(readId);
        ASSERT_EQ(ZRN_STATUS_OK, Camera().QueueMessage(report));
        ASSERT_TRUE(m_camera->WaitIdle());
    }
    // A check that the camera sent the command text to the far camera.
    std::function<bool(ZRN_Camera&)> Sent(const std::string& command) {
        return [this, command](ZRN_Camera&) {
            m_camera->WaitIdle();
            const auto sent = m_far.Commands();
            return std::find(sent.begin(), sent.end(), command) != sent.end();
        };
    }

    // Hands one received frame to the codec: the status it returns and the bytes it queued
    // (empty when nothing is sent).
    std::vector<uint8_t> Process(const std::vector<uint8_t>& frame, ZRN_Status* status = nullptr,
                                 ZRN_Camera* camera = nullptr) {
        ZRN_Message* created = nullptr;
        EXPECT_EQ(ZRN_STATUS_OK,
                  CreateMessage(camera ? camera : &Camera(), ZRN_MessageCohu::ZRN_MESSID_COHU, created));
        auto* request = static_cast<ZRN_MessageCohu*>(created);
        request->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        const ZRN_Status st = request->ProcessRequest();
        if (status) *status = st;
        std::vector<uint8_t> out;
        if (auto* reply = dynamic_cast<ZRN_MessagePhysical*>(request->GetFirstChild()))
            out = Bytes(*reply);
        request->Release();
        DrainWorker();
        return out;
    }
    std::vector<uint8_t> Ask(const std::string& body, ZRN_Status* status = nullptr) {
        return Process(CohuFrame(1, body), status);
    }

    void OpenFeed(bool allowReset, const std::wstring& devicePath = L"") {
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = ZRN_MessageCohu::ZRN_PROTOCOL_COHU;
        entry.devicePath = devicePath;
        if (devicePath.empty()) entry.port = m_port = FreeUdpPort();
        entry.allowResetCommands = allowReset;
        m_feed = std::make_unique<ZRN_DeviceSideFeed>(&Camera(), entry);
        ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
    }
    std::vector<std::string> Controller(std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/python3", Script()});
        CommandOutput out;
        out.Run(args, 60);
        EXPECT_EQ(0, out.exitCode) << out.text;
        m_camera->WaitIdle();
        return Lines(out.text);
    }

    LogCapture m_log;
    FarCamera m_far;
    std::unique_ptr<LinkedCamera> m_camera;
    std::unique_ptr<ZRN_DeviceSideFeed> m_feed;
    int m_port = 0;
};

// Addresses, checksums and the pass-through frame, from the script over a pty pair and UDP.
TEST_F(CohuDeviceSidePeer, ControllerScriptOnPtyAndUdp) {
    SocatPtyPair link;
    ASSERT_TRUE(link.Start());
    g_multidropId = 3;
    OpenFeed(false, link.WideA());
    const std::string answer = Hex(Response(3, "A003"));
    EXPECT_EQ("06F80341303033" + Hex({FarCamera::Checksum(CohuFrame(3, "A003"), 6)}), answer);
    auto lines = Controller({"serial", link.B(), "05:A?", "03:A?", "FF:A?", "bad:03:A?"});
    EXPECT_EQ((std::vector<std::string>{"-", answer, answer, "-"}), lines);
    EXPECT_GE(m_log.Count(L"Ignoring non-broadcast message meant for device with ID 5"), 1u);
    EXPECT_GE(m_log.Count(L"Request checksum"), 1u);

    // A multidrop id of 259 answers as 3.
    g_multidropId = 259;
    EXPECT_EQ((std::vector<std::string>{answer}), Controller({"serial", link.B(), "03:A?"}));

    // Pass-through on, block camera type 2 (unread: 255 counts too): 81 00 FF is answered 06.
    ASSERT_EQ(ZRN_STATUS_OK, Camera().SetPassThrough(true));
    // The camera reads the setting back a moment after writing it.
    int32_t on = 0;
    for (int i = 0; i < 500 && on != 1; ++i) {
        m_camera->WaitIdle();
        Camera().GetPassThrough(on);
        if (on != 1) SleepMilliseconds(20);
    }
    ASSERT_EQ(1, on);
    lines = Controller({"serial", link.B(), "raw:8100FE", "raw:8100FF"});
    EXPECT_EQ((std::vector<std::string>{"-", "06"}), lines);

    // Once over UDP.
    m_feed.reset();
    g_multidropId = 3;
    OpenFeed(false);
    EXPECT_EQ((std::vector<std::string>{"-", answer}),
              Controller({"udp", "127.0.0.1", std::to_string(m_port), "05:A?", "03:A?"}));
    // Several requests in one datagram or one write: each answered, in order.
    const std::string addressAndStops =
        "raw:" + Hex(CohuFrame(3, "A?")) + Hex(CohuFrame(3, "PS")) + Hex(CohuFrame(3, "TS"));
    EXPECT_EQ((std::vector<std::string>{answer + "0606"}),
              Controller({"udp", "127.0.0.1", std::to_string(m_port), addressAndStops}));
    m_feed.reset();
    OpenFeed(false, link.WideA());
    EXPECT_EQ((std::vector<std::string>{answer + "0606"}), Controller({"serial", link.B(), addressAndStops}));
}

TEST_F(CohuDeviceSidePeer, FramesThatAreNotAnswered) {
    ZRN_Status st = ZRN_STATUS_OK;
    EXPECT_EQ(kNone, Process({0x41, 0x01, 0x41, 0x3F, 0x8F}, &st));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, st);
    EXPECT_GE(m_log.Count(L"Message does not start with frame character 0xF8"), 1u);
    EXPECT_EQ(kNone, Ask("QQ", &st));
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, st);
    EXPECT_EQ(kNone, Ask("cW"));  // data missing: no row
    // The zoom frame with the controller's stray checksum byte is handled after its Dev line.
    Frame zoom = {0xF8, 0x01, 'c', 'Z', 0x80, '1', 0x80};
    zoom[4] = zoom[6] = FarCamera::Checksum(CohuFrame(1, "cZ1"), 5);
    EXPECT_EQ(kAck, Process(zoom));
    EXPECT_GE(m_log.Count(L"Ignoring extra checksum byte inserted in zoom command"), 1u);
    EXPECT_EQ(0xAAAA, Camera().GetAxisStates()[2].m_speed.load());
}

struct Case {
    const char* body;
    std::vector<uint8_t> answer;
    std::function<bool(ZRN_Camera&)> check;
};

void RunCases(CohuDeviceSidePeer* test, const std::vector<Case>& cases,
              const std::function<std::vector<uint8_t>(const std::string&)>& ask, ZRN_Camera& camera) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Hex(c.answer), Hex(ask(c.body)));
        if (c.check) {
            EXPECT_TRUE(c.check(camera));
        }
        test->WaitIdle();
    }
}

TEST_F(CohuDeviceSidePeer, MotionAndLens) {
    auto at = [](int a, int mode, int speed, int position) {
        return [=](ZRN_Camera& c) {
            const ZRN_CameraAxisState& s = c.GetAxisStates()[a];
            return s.m_mode.load() == mode && s.m_speed.load() == speed && s.m_position.load() == position;
        };
    };
    // What the pan and tilt axes held before the request.
    int32_t before[2][3] = {};
    auto snapshot = [&]() {
        for (int a = 0; a < 2; ++a) {
            const ZRN_CameraAxisState& s = Camera().GetAxisStates()[a];
            before[a][0] = s.m_mode.load();
            before[a][1] = s.m_speed.load();
            before[a][2] = s.m_position.load();
        }
    };
    auto unchanged = [&](ZRN_Camera& c) {
        for (int a = 0; a < 2; ++a) {
            const ZRN_CameraAxisState& s = c.GetAxisStates()[a];
            if (s.m_mode.load() != before[a][0] || s.m_speed.load() != before[a][1] || s.m_position.load() != before[a][2])
                return false;
        }
        return true;
    };
    Params().GetAxis(0).m_readPosition = 12345;
    Params().GetAxis(1).m_readPosition = -505;
    Params().GetAxis(2).m_readPosition = 3000;
    Params().m_zoomTeleMagnification = 3000;
    Params().GetAxis(4).m_readPosition = 255;
    const std::vector<Case> cases = {
        {"cPS", Response(1, "cP12340-50"), nullptr},
        {"V?", Response(1, "V?83000"), nullptr},
        {"ciS", Response(1, "ciF40"), nullptr},
        {"cp12340050", kAck, [&](ZRN_Camera& c) {
             const bool moved = at(0, 3, 0xFFFF, 12340)(c) && at(1, 3, 0xFFFF, 500)(c);
             // Both axes in one call: a single frame to the camera carries both targets.
             m_camera->WaitIdle();
             std::vector<std::string> moves;
             for (const std::string& command : m_far.Commands())
                 if (command.rfind("cp", 0) == 0) moves.push_back(command);
             return moved && moves == std::vector<std::string>{"cp12340050"};
         }},
        {"cp1234A050", kNone, nullptr},
        {"v?83000", kAck, at(2, 3, 0, 3000)},
        {"PLTU", kAck, [&](ZRN_Camera& c) { return at(0, 4, -0xFFFF, 0)(c) && at(1, 4, 0xFFFF, 0)(c); }},
        {"PSTS", kAck, nullptr},
        {"l5u5r5", kAck, unchanged},
        {"r\x40", kAck, unchanged},
        {"r?", kAck, at(0, 4, 0xFFFF, 0)},
        {"cZ3", kNone, nullptr},
        {"ci040", kAck, nullptr},
        {"ciXYZ", kNone, nullptr},
        {"#WG38", kAck, nullptr},
        {"#WN40", kAck, [](ZRN_Camera& c) { return c.GetWriteValueOf(ZRN_MESSID_BRIGHTNESS_GET) == 255; }},
        {"cD4", kAck, [](ZRN_Camera& c) { return c.GetWriteValueOf(ZRN_MESSID_MAX_DIGITAL_ZOOM_SET) == 1200; }},
        {"cD5", kNone, nullptr},
    };
    RunCases(this, cases, [&](const std::string& body) { snapshot(); return Ask(body); }, Camera());
    EXPECT_GE(m_log.Count(L"<PanSpeed=invalid>"), 1u);

    // "LL": the zoom speed toggles between its ends.
    Params().GetAxis(2).m_speedSetting = 0x8000;
    EXPECT_EQ(kAck, Ask("LL"));
    EXPECT_EQ(1, Camera().GetZoomSpeed());
    EXPECT_EQ(kAck, Ask("LL"));
    EXPECT_EQ(0xFFFF, Camera().GetZoomSpeed());
}

TEST_F(CohuDeviceSidePeer, PresetsToursZonesAndOverlays) {
    ZRN_Camera::ZRN_stIdLineInfo line;
    Camera().GetIdLine(line);
    std::string text(line.m_text.begin(), line.m_text.end());
    text.resize(24, ' ');
    // Preset names are right-aligned, ID line texts left-aligned.
    std::wstring preset;
    Camera().GetPresetName(1, preset);
    std::string name(preset.begin(), preset.end());
    name.insert(0, 24 - std::min<size_t>(name.size(), 24), ' ');
    name.resize(24);
    // Two in-camera preset slots.
    Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_PRESETS});
    Reported(ZRN_MESSID_CAMERA_PRESET_COUNT_GET, 2);
    const std::vector<Case> cases = {
        {"H\x10", kAck, [](ZRN_Camera& c) { return c.GetLastGotoPreset() == 0; }},
        {"H\x3E", kAck, [](ZRN_Camera& c) { return c.GetLastGotoPreset() == 46; }},
        {"H\x60", kAck, [](ZRN_Camera& c) { return c.GetLastGotoPreset() == 47; }},
        {"H\x70", kAck, [](ZRN_Camera& c) { return c.GetLastGotoPreset() == 63; }},
        {"H\x40", kNone, nullptr},
        {"H\x71", kNone, nullptr},
        {"P\x6C", kAck, [](ZRN_Camera& c) { return c.GetLastSavedPreset() == 59; }},
        {"Pv", kAck, [](ZRN_Camera& c) { return c.GetWriteValueOf(ZRN_MESSID_DEFOG_MODE_GET) == 1; }},
        {"cdS11", Response(1, "dL1" + text), nullptr},
        {"cdS\x11", Response(1, "dP\x11" + name), nullptr},
        {"*PC9", kNone, nullptr},
        {"*PC8", kAck, nullptr},
        {"dIe4", kNone, nullptr},
        {"dIe3", kAck, nullptr},
        {"dIC", kAck, [](ZRN_Camera& c) {
             std::wstring text = L"?";
             c.GetIdLineTextWriteValue(0, text);
             int32_t position = -1;
             c.GetIdLinePosition(position);
             return text.empty() && position == 1;
         }},
        {"#WPSz", kNone, nullptr},
        {"#WPSb", kAck, Sent("#WPSb")},
        {"#WPSc", kNone, nullptr},
        {"#WPXb", kNone, nullptr},
    };
    RunCases(this, cases, [&](const std::string& body) { return Ask(body); }, Camera());

    // Tours: a preset list with no end mark stores all 32 steps; with the mark, the steps before it.
    std::string presets = "*TP1";
    for (int i = 0; i < 32; ++i) presets += static_cast<char>(0x11 + i % 4);
    EXPECT_EQ(kAck, Ask(presets));
    ZRN_Camera::ZRN_stTourStep steps[ZRN_Camera::MAX_TOUR_STEPS];
    int32_t count = ZRN_Camera::MAX_TOUR_STEPS;
    ASSERT_EQ(ZRN_STATUS_OK, Camera().GetTour(0, count, steps));
    EXPECT_EQ(32, count);
    std::string two = "*TP1\x11\x12";
    two += std::string(30, '\x10');
    EXPECT_EQ(kAck, Ask(two));
    count = ZRN_Camera::MAX_TOUR_STEPS;
    ASSERT_EQ(ZRN_STATUS_OK, Camera().GetTour(0, count, steps));
    ASSERT_EQ(2, count);
    EXPECT_EQ(0, steps[0].m_preset);
    EXPECT_EQ(1, steps[1].m_preset);
    std::string expected = "*TP1\x11\x12";
    expected += std::string(30, '\x10');
    EXPECT_EQ(Hex(Response(1, expected)), Hex(Ask("*Tp1")));

    // Pass-through last, once the tours are written: the far camera then answers nothing but the
    // block camera's frames, and every command after it would wait out its time-outs.
    WaitIdle();
    const std::vector<Case> passThrough = {
        {"Pu", kAck, [](ZRN_Camera& c) { return c.GetWriteValueOf(ZRN_MESSID_PASS_THROUGH_SET) == 1; }},
    };
    RunCases(this, passThrough, [&](const std::string& body) { return Ask(body); }, Camera());
}

TEST_F(CohuDeviceSidePeer, ImageSettings) {
    const std::vector<Case> cases = {
        {"cGS", Response(1, "cG\x11"), nullptr},  // the maximum AGC at its range minimum
        {"cW2", kAck, [](ZRN_Camera& c) { return c.GetWriteValueOf(ZRN_MESSID_WHITE_BALANCE_GET) == 8; }},
        {"cWQ", kAck, nullptr},
        {"cWR", kAck, Sent("cWR")},
        {"cWr", kAck, Sent("cWr")},
        {"cWB", kAck, Sent("cWB")},
        {"cWb", kAck, Sent("cWb")},
        {"cWZ", kNone, nullptr},
        {"cS?", kAck, [](ZRN_Camera& c) { return c.GetWriteValueOf(ZRN_MESSID_SHUTTER_SPEED_GET) == 30000; }},
        {"cSA", kNone, nullptr},
        {"#WV03", kAck, [](ZRN_Camera& c) { return c.GetWriteValueOf(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET) == 12; }},
        {"#WV10", kNone, nullptr},
        {"#WVZZ", kAck, [](ZRN_Camera& c) { return c.GetWriteValueOf(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET) == 12; }},
        {"cG\x38", kAck, [](ZRN_Camera& c) {
             int32_t lo = 0, hi = 0;
             c.GetMaxAgcRange(lo, hi);
             return c.GetWriteValueOf(ZRN_MESSID_MAX_AGC_GET) == hi;
         }},
        {"cG11", kAck, [](ZRN_Camera& c) {
             int32_t lo = 0, hi = 0;
             c.GetMaxAgcRange(lo, hi);
             return c.GetWriteValueOf(ZRN_MESSID_MAX_AGC_GET) == lo;
         }},
        {"ck9", kNone, nullptr},
        // Values the camera has not read yet fall back to the protocol's defaults.
        {"cWSDS", Response(1, "cWSD0"), nullptr},
        {"#WV?", Response(1, "#WVFF"), nullptr},
        {"cEFS", Response(1, "cEF0"), nullptr},
    };
    RunCases(this, cases, [&](const std::string& body) { return Ask(body); }, Camera());
    EXPECT_GE(m_log.Count(L"Cohu - Unknown video format 16"), 1u);

    // The stabilisation frequency as the camera read it.
    const struct {
        int32_t mode;
        const char* answer;
    } frequencies[] = {{1, "cEF0"}, {2, "cEF1"}, {3, "cEF0"}};
    for (const auto& f : frequencies) {
        Reported(ZRN_MESSID_IMAGE_STABILIZATION_GET, f.mode);
        EXPECT_EQ(Hex(Response(1, f.answer)), Hex(Ask("cEFS"))) << f.mode;
    }
}

TEST_F(CohuDeviceSidePeer, StatusIdentityAndService) {
    g_multidropId = 7;
    EXPECT_EQ(Hex(Response(7, "A007")), Hex(Process(CohuFrame(7, "A?"))));
    g_multidropId = 256;
    EXPECT_EQ(Hex(Response(0, "A000")), Hex(Process(CohuFrame(0, "A?"))));
    g_multidropId = 1;

    // "RS": the model and the 11-character version in 24 characters.
    std::wstring version;
    ZRN_Version().Format(version, 11);
    std::string v(version.begin(), version.end());
    v.resize(11, ' ');
    EXPECT_EQ(Hex(Response(1, "RCV390P-H.264 " + v)), Hex(Ask("RS")));

    // "cDS": 33 characters after the "c", led by white balance, shutter, wide dynamic range,
    // day/night and digital zoom (none without the feature).
    const struct {
        int32_t whiteBalance, shutter, wdr, dayNight;
        const char* start;
    } dsps[] = {{7, 0, 0, 0, "cW0S0Y0M0D0"}, {13, 30000, 1, 2, "cW3S?Y1M2D0"}};
    for (const auto& d : dsps) {
        Reported(ZRN_MESSID_WHITE_BALANCE_GET, d.whiteBalance);
        Reported(ZRN_MESSID_SHUTTER_SPEED_GET, d.shutter);
        Reported(ZRN_MESSID_WDR_MODE_GET, d.wdr);
        Reported(ZRN_MESSID_DAY_NIGHT_MODE_GET, d.dayNight);
        const std::vector<uint8_t> dsp = Ask("cDS");
        ASSERT_EQ(1u + 2u + 34u + 1u, dsp.size()) << d.start;
        EXPECT_EQ(d.start, std::string(dsp.begin() + 3, dsp.begin() + 3 + 11));
        EXPECT_EQ(dsp.back(), FarCamera::Checksum(std::vector<uint8_t>(dsp.begin() + 1, dsp.end()), dsp.size() - 2));
    }

    // Latch and home status in one frame: two response frames, each with its own checksum.
    const std::vector<uint8_t> both = Ask("L?H?L?");
    ASSERT_GT(both.size(), 13u);
    EXPECT_EQ(0x06, both[0]);
    EXPECT_EQ(0x4C, both[3]);
    const size_t second = 1 + 2 + 6 + 1;
    ASSERT_EQ(second + 1 + 2 + 2 + 1, both.size());
    EXPECT_EQ(0x06, both[second]);
    EXPECT_EQ('H', both[second + 3]);
    EXPECT_EQ(both[second - 1], FarCamera::Checksum(std::vector<uint8_t>(both.begin() + 1, both.begin() + second), second - 2));
    EXPECT_EQ(kNone, Ask("L?ZS"));
    EXPECT_GE(m_log.Count(L"Unimplemented combined latch/home status command ID: 28"), 1u);

    // Values the camera has not read: blanks and zeros.
    EXPECT_EQ(Hex(Response(1, "mS       ")), Hex(Ask("mSs")));
    EXPECT_EQ(Hex(Response(1, "mP00.0")), Hex(Ask("mPS")));
    EXPECT_EQ(Hex(Response(1, "mT00")), Hex(Ask("mTS")));
    EXPECT_GE(m_log.Count(L"Protocol does not allow returning negative temperature value of"), 1u);

    // Pressure and temperature as the camera read them.
    const struct {
        uint32_t readId;
        int32_t value;
        const char* body;
        const char* answer;
        const wchar_t* line;  // logged on the way, or null
    } readings[] = {
        {ZRN_MESSID_PRESSURE_GET, 1234, "mPS", "mP12.3", nullptr},
        {ZRN_MESSID_PRESSURE_GET, 123456, "mPS", "mP99.9",
         L"Camera pressure is greater than maximum allowed by Cohu protocol; clamping value to 99.9"},
        {ZRN_MESSID_PRESSURE_GET, -5, "mPS", "mP00.0", nullptr},
        {ZRN_MESSID_TEMPERATURE_GET, 2345, "mTS", "mT23", nullptr},
        {ZRN_MESSID_TEMPERATURE_GET, -550, "mTS", "mT00",
         L"Cohu - Protocol does not allow returning negative temperature value of -5.50"},
    };
    for (const auto& r : readings) {
        Reported(r.readId, r.value);
        const size_t before = r.line ? m_log.Count(r.line) : 0;
        EXPECT_EQ(Hex(Response(1, r.answer)), Hex(Ask(r.body))) << r.value;
        if (r.line) {
            EXPECT_EQ(before + 1, m_log.Count(r.line)) << r.value;
        }
    }

    // A menu operation the camera takes is answered ACK.
    EXPECT_EQ(kAck, Ask("+E"));
    EXPECT_EQ(1, Camera().GetWriteValueOf(ZRN_MESSID_ON_SCREEN_MENU_SET));
    // A camera that cannot start the operation (its link's protocol makes no messages): the
    // menu is refused with NAK, the line and the operation's status.
    {
        constexpr int32_t kNoSuchProtocol = 999;
        auto stranded = std::make_unique<CohuCamera>(6, kNoSuchProtocol);
        ZRN_Status st = ZRN_STATUS_OK;
        EXPECT_EQ(kNak, Process(CohuFrame(1, "+E"), &st, stranded.get()));
        EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, st);
        EXPECT_EQ(1u, m_log.Count(L"Cohu - Error showing on screen menu: "));
        stranded->Close();
        DrainWorker();
        stranded.reset();
        DrainWorker();
    }

    // The protocol is never changed.
    EXPECT_EQ(kNak, Ask("cP2"));
    EXPECT_EQ(kNone, Ask("cP8"));
    // Reset commands without the link's setting: NAK, with the setting named.
    EXPECT_EQ(kNak, Ask("rs"));
    EXPECT_EQ(kNak, Ask("#WRSD"));
    EXPECT_EQ(kNak, Ask("mS1234567"));
    EXPECT_GE(m_log.Count(L"\"allow reset commands\""), 3u);
    std::wstring serial;
    Camera().GetSerialNumberWriteValue(serial);
    EXPECT_NE(L"1234567", serial);
}

// "rs" through a feed that allows reset commands: acknowledged, the restart posted once the
// answer was written.
TEST_F(CohuDeviceSidePeer, RestartWithTheSetting) {
    SocatPtyPair link;
    ASSERT_TRUE(link.Start());
    OpenFeed(true, link.WideA());
    EXPECT_EQ((std::vector<std::string>{"06"}), Controller({"serial", link.B(), "01:rs"}));
    DrainWorker();
    EXPECT_TRUE(Camera().IsAcceptMotorBoardReset());
}

// Our own Cohu controller (a second camera object on the other end of a pty pair) against this
// device side: model get, preset goto, the pan/tilt read and a position list.
TEST_F(CohuDeviceSidePeer, OurControllerAgainstTheDeviceSide) {
    SocatPtyPair link;
    ASSERT_TRUE(link.Start());
    OpenFeed(false, link.WideA());
    auto controller = std::make_unique<CohuCamera>(6);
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
        EXPECT_TRUE(done.Wait(60000));
        zrntest::WaitForCameraCompletion(*controller, m);
        return done.Status();
    };
    EXPECT_EQ(ZRN_STATUS_OK, run(ZRN_MESSID_MODEL_GET, {}));
    EXPECT_EQ(ZRN_STATUS_OK, run(ZRN_MESSID_PRESET_GOTO, {2}));
    m_camera->WaitIdle();
    EXPECT_EQ(2, Camera().GetLastGotoPreset());
    // The pan/tilt command carries the tilt where it stands: the controller reads it first.
    EXPECT_EQ(ZRN_STATUS_OK, run(ZRN_MESSID_PAN_TILT_GET, {}));
    EXPECT_TRUE(controller->IsPositionKnown(ZRN_CameraParameters::ZRN_AXIS_TILT));
    EXPECT_EQ(ZRN_STATUS_OK, run(ZRN_MESSID_POSITION_LIST_SET, {0, 3, 65535, 9000}));
    m_camera->WaitIdle();
    EXPECT_EQ(9000, Camera().GetAxisStates()[0].m_position.load());
    controller->Close();
    DrainWorker();
    controller.reset();
    DrainWorker();
}

// The cases that use the protocol's own device port (55002) run one at a time.
class CohuDeviceSideFixedPortPeer : public CohuDeviceSidePeer {};

// Without a port the feed listens on the Cohu device port of 127.0.0.1.
TEST_F(CohuDeviceSideFixedPortPeer, FeedListensOnTheProtocolPort) {
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = ZRN_MessageCohu::ZRN_PROTOCOL_COHU;
    m_feed = std::make_unique<ZRN_DeviceSideFeed>(&Camera(), entry);
    ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
    EXPECT_EQ(55002, m_feed->GetLocalPort());
    EXPECT_EQ((std::vector<std::string>{Hex(Response(1, "A001"))}), Controller({"udp", "127.0.0.1", "55002", "01:A?"}));
}
