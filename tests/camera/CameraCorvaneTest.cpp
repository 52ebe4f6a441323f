// The maker's camera line: features by protocol, model, version and block camera type; model
// changes and checks; link defaults; the RTSP URL, frame buffer sizes and boot arguments.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "CameraTestSupport.h"
#include "CorvaneTestSupport.h"
#include "camera/CameraFactory.h"
#include "cameras/CameraClasses.h"
#include "comm/CameraCommParams.h"
#include "support/LogCapture.h"

using namespace corvanetest;

namespace {

struct FeatureCase {
    const char* name;
    int32_t protocol;
    int32_t model;
    const wchar_t* version;
    int32_t blockType;
    bool flag4;
    std::vector<int32_t> present;
    std::vector<int32_t> absent;
};

void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.name; }

class CorvaneFeatures : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(CorvaneFeatures, FollowProtocolModelVersionAndBlockType) {
    const FeatureCase& c = GetParam();
    const uint64_t flags =
        ZRN_CameraCorvane::ComputeFeatureFlags(c.protocol, c.model, c.blockType, Version(c.version), c.flag4, true);
    for (int32_t f : c.present) EXPECT_TRUE((flags >> f) & 1u) << "feature " << f;
    for (int32_t f : c.absent) EXPECT_FALSE((flags >> f) & 1u) << "feature " << f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CorvaneFeatures,
    ::testing::Values(
        // Model 9 at 2.6.0: the first threshold only.
        FeatureCase{"m9_zov_260", 0, 9, L"2.6.0", 255, false, {18, 40, 43, 44, 45, 1, 30},
                    {47, 48, 49, 50, 20, 27, 41, 42, 51, 52, 53, 54, 21, 22}},
        // Block camera 9 at 2.6.2: every candidate; 20 only with developer flag 4.
        FeatureCase{"m9_zov_262_b9", 0, 9, L"2.6.2", 9, false,
                    {18, 40, 43, 44, 45, 27, 41, 42, 52, 53, 47, 48, 49, 50, 51, 54, 39, 21, 22}, {20}},
        FeatureCase{"m9_zov_262_b9_flag4", 0, 9, L"2.6.2", 9, true, {20, 41, 54, 21, 22}, {}},
        // Model 13 on Pelco D.
        FeatureCase{"m13_pelcod_5291_b9", 3, 13, L"5.2.91", 9, false, {41, 42, 52, 53, 21, 20, 51}, {22}},
        FeatureCase{"m13_pelcod_old_b9", 3, 13, L"5.0.0", 9, false, {21}, {41, 42, 52, 53, 22}},
        FeatureCase{"m13_pelcod_5291_b2", 3, 13, L"5.2.91", 2, false, {42, 52, 53}, {41, 21, 22}},
        // Serial install: software install alone.
        FeatureCase{"m7_serial_install", 10, 7, L"9.9.9", 9, true, {11},
                    {0, 2, 3, 4, 5, 6, 7, 9, 12, 13, 14, 16, 21}},
        // Pass-through: no lens, positioner or presets.
        FeatureCase{"m8_pass_through", 13, 8, L"9.9.9", 255, false, {}, {0, 2, 3, 4, 5, 6, 7, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CorvaneCamera, ProtocolTenLeavesSoftwareInstallAloneOnTheCameraObject) {
    ScopedDeviceProperties properties;
    CorvanePtr camera = MakeCorvane(10, 7);
    camera->SetVersion(1, Version(L"5.1.92"));
    camera->UpdateFeatureFlags();
    for (int32_t f = 0; f < ZRN_Camera::ZRN_FEATURE_COUNT; ++f)
        EXPECT_EQ(camera->IsFeatureSupported(f), f == ZRN_Camera::ZRN_FEATURE_SOFTWARE_INSTALL) << f;
}

TEST(CorvaneCamera, SetModelTypeRefusesOtherFamiliesAndChangesNothing) {
    ScopedDeviceProperties properties;
    CorvanePtr camera = MakeCorvane(0, 9);
    camera->SetVersion(1, Version(L"2.6.2"));
    camera->UpdateFeatureFlags();
    std::vector<bool> before;
    for (int32_t f = 0; f < ZRN_Camera::ZRN_FEATURE_COUNT; ++f) before.push_back(camera->IsFeatureSupported(f));
    for (int32_t model : {11, 0, 1, 2, 3, 4, 5}) {
        EXPECT_EQ(camera->SetModelType(model), ZRN_STATUS_INVALID_PARAMETER) << model;
        EXPECT_EQ(camera->GetModelType(), 9);
        for (int32_t f = 0; f < ZRN_Camera::ZRN_FEATURE_COUNT; ++f)
            EXPECT_EQ(camera->IsFeatureSupported(f), before[f]) << model << " feature " << f;
    }
    EXPECT_EQ(camera->SetModelType(13), ZRN_STATUS_OK);
    EXPECT_EQ(camera->GetModelType(), 13);
}

TEST(CorvaneCamera, FactoryMakesTheLineByModel) {
    ScopedDeviceProperties properties;
    ASSERT_EQ(ZRN_RegisterCameraClasses(), ZRN_STATUS_OK);
    for (int32_t model : {6, 7, 8, 9, 10, 12, 13, 14, 15}) {
        ZRN_Camera* camera = nullptr;
        ASSERT_EQ(ZRN_CameraFactory::Create(3, model, camera), ZRN_STATUS_OK);
        CorvanePtr owned(dynamic_cast<ZRN_CameraCorvane*>(camera));
        ASSERT_TRUE(owned);
        EXPECT_EQ(owned->GetModelType(), model);
        EXPECT_EQ(owned->GetProtocol(), 3);
    }
    ZRN_Camera* none = nullptr;
    EXPECT_EQ(ZRN_CameraFactory::Create(3, 11, none), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(none, nullptr);
}

TEST(CorvaneCamera, VerifyModelReplyByProtocol) {
    cameratest::RegisterProtocols();
    struct Case {
        int32_t protocol;
        uint32_t model;
        ZRN_Status expected;
    } cases[] = {
        {0, 9, ZRN_STATUS_OK},   {0, 7, ZRN_STATUS_CAMERA_MODEL_INCORRECT},
        {1, 12, ZRN_STATUS_OK},  {3, 15, ZRN_STATUS_OK},
        {3, 11, ZRN_STATUS_CAMERA_MODEL_INCORRECT},  {6, 8, ZRN_STATUS_OK},
        {4, 8, ZRN_STATUS_OK},   {5, 7, ZRN_STATUS_CAMERA_MODEL_INCORRECT},
        {12, 10, ZRN_STATUS_OK}, {14, 13, ZRN_STATUS_CAMERA_MODEL_INCORRECT},
        {10, 7, ZRN_STATUS_OK},  {10, 9, ZRN_STATUS_CAMERA_MODEL_INCORRECT},
        {13, 8, ZRN_STATUS_OK},  {13, 9, ZRN_STATUS_CAMERA_MODEL_INCORRECT},
        {2, 9, ZRN_STATUS_INVALID_PARAMETER},        {7, 9, ZRN_STATUS_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        CorvanePtr camera(new ZRN_CameraCorvane(c.protocol));
        ZRN_Message* reply = nullptr;
        ASSERT_EQ(cameratest::RecordingMessage::Create(ZRN_MESSID_MODEL_GET, reply), ZRN_STATUS_OK);
        reply->AddResultUint(c.model);
        EXPECT_EQ(camera->VerifyModelReply(reply), c.expected) << c.protocol << " model " << c.model;
        reply->Release();
    }
}

// The rates the link steps through: the first after the defaults, then each next one until the
// list runs out.
std::vector<int32_t> SteppedRates(ZRN_CameraCommParams& comm) {
    std::vector<int32_t> rates;
    if (comm.GetBaudRateCount() == 0) return rates;
    int32_t rate = 0;
    comm.GetAddress().GetBaudRate(rate);
    rates.push_back(rate);
    while (comm.NextBaudRateIndex() == ZRN_STATUS_OK) {
        comm.GetAddress().GetBaudRate(rate);
        rates.push_back(rate);
    }
    return rates;
}

TEST(CorvaneCamera, DefaultCommParamsByProtocol) {
    LogCapture log;
    struct Case {
        int32_t protocol;
        std::vector<int32_t> rates;
        bool serial;
        uint32_t timeout;
        uint32_t sendGap;
    } cases[] = {
        {0, {}, false, 2000, 0},
        {4, {}, false, 2000, 0},
        {12, {}, false, 2000, 0},
        {13, {}, false, 2000, 0},
        {1, {2400, 9600, 4800}, true, 916, 0},
        {3, {2400, 9600, 4800}, true, 916, 0},
        {5, {9600, 4800, 2400}, true, 604, 0},
        {6, {9600, 4800, 2400}, true, 604, 0},
        {14, {9600}, true, 604, 0},
        {8, {115200}, true, 1500, 10},
        {9, {19200}, true, 412, 0},
        {10, {19200}, true, 412, 0},
        {2, {}, false, 0, 0},
        {7, {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        CorvanePtr camera(new ZRN_CameraCorvane(c.protocol));
        ZRN_CameraCommParams& comm = *camera->GetCommParams();
        EXPECT_EQ(comm.GetResponseTimeout(), c.timeout) << c.protocol;
        EXPECT_EQ(comm.GetSendGap(), c.sendGap) << c.protocol;
        int32_t byteSize = 0, parity = -1, stopBits = -1, baud = 0;
        comm.GetAddress().GetByteSize(byteSize);
        comm.GetAddress().GetParity(parity);
        comm.GetAddress().GetStopBits(stopBits);
        comm.GetAddress().GetBaudRate(baud);
        if (c.serial) {
            EXPECT_EQ(byteSize, 8) << c.protocol;
            EXPECT_EQ(parity, 0) << c.protocol;
            EXPECT_EQ(stopBits, 0) << c.protocol;
        } else if (c.timeout == 2000) {
            EXPECT_EQ(baud, 1) << c.protocol;
        } else {
            EXPECT_EQ(baud, 0) << c.protocol;
            EXPECT_EQ(byteSize, 0) << c.protocol;
        }
        EXPECT_EQ(SteppedRates(comm), c.rates) << c.protocol;
    }
    // The protocols without defaults say so.
    EXPECT_EQ(log.Count(L"No link defaults for protocol 2"), 1u);
    EXPECT_EQ(log.Count(L"No link defaults for protocol 7"), 1u);
}

TEST(CorvaneCamera, ResetReadStatesRestoresTheLinkDefaults) {
    CorvanePtr camera(new ZRN_CameraCorvane(3));
    ZRN_CameraCommParams& comm = *camera->GetCommParams();
    comm.SetParity(2);
    comm.ClearBaudRates();
    camera->ResetReadStates();
    int32_t parity = -1;
    comm.GetAddress().GetParity(parity);
    EXPECT_EQ(parity, 0);
    EXPECT_EQ(SteppedRates(comm), (std::vector<int32_t>{2400, 9600, 4800}));
}

sockaddr_in At(const char* host) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, host, &a.sin_addr);
    return a;
}

TEST(CorvaneCamera, RtspUrlLeavesPort554OutAndKeepsCredentialsInTheUserInformation) {
    ScopedDeviceProperties scoped;
    CorvanePtr camera = MakeCorvane(0, 9);
    ZRN_DeviceProperties* properties = Properties(*camera);
    ASSERT_NE(properties, nullptr);
    struct Case {
        int32_t port;
        const wchar_t* credentials;
        const wchar_t* url;
    } cases[] = {
        {8554, L"", L"rtsp://10.1.2.3:8554/cvVideo"},
        {8555, L"", L"rtsp://10.1.2.3:8555/cvVideo"},
        {554, L"", L"rtsp://10.1.2.3/cvVideo"},
        {554, L"admin:p@ss:/%w", L"rtsp://admin:p%40ss%3A%2F%25w@10.1.2.3/cvVideo"},
        {8555, L"a@b:x/y@evil.example", L"rtsp://a%40b:x%2Fy%40evil.example@10.1.2.3:8555/cvVideo"},
    };
    for (const Case& c : cases) {
        properties->EditPortRtsp(false).port = c.port;
        std::wstring url;
        ZRN_CameraCorvane::BuildRtspUrl(camera.get(), At("10.1.2.3"), c.credentials, url);
        EXPECT_EQ(url, c.url);
        // Exactly one "@" ends the user information, and the host follows it.
        if (*c.credentials) {
            EXPECT_EQ(url.find(L'@'), url.rfind(L'@'));
        }
    }
    std::wstring url;
    ZRN_CameraCorvane::BuildRtspUrl(nullptr, At("10.1.2.3"), L"", url);
    EXPECT_EQ(url, L"rtsp://10.1.2.3:8554/cvVideo");
}

TEST(CorvaneCamera, FrameBufferSizes) {
    struct Case {
        int32_t first, second, kbps, bytes;
    } cases[] = {
        {1, 0, 100000, 1048576},  // second value 0 counts as 1 fps: clamped
        {1, 30, 100000, 1048576},  // 1 fps
        {1, 1, 4000, 166660},      // 30 fps: 4000 * 1000 / 8 / 30 * 10
        {1, 60, 4000, 1048576},    // below 1 fps counts as 1
        {2, 1, 100, 65536},        // 60 fps, clamped up
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZRN_CameraCorvane::FrameBufferSize(c.first, c.second, c.kbps), c.bytes)
            << c.first << "/" << c.second << " " << c.kbps;
}

// ================================================================================ boot settings

const std::wstring kTail =
    L" video=davincifb:vid0=OFF:vid1=OFF:osd0=720x480x8,4050K dm365_imp.oper_mode=0 davinci_capture.device_type=1 "
    L"vpfe_capture.cont_bufsize=0 zovmodel=${zovmodel} zovhwopt=${zovhwopt}";
const std::wstring kRoot = L"root=/dev/ram0 rw initrd=0x84000000,10M ";
const std::wstring kIp = L"ip=10.1.2.3:10.1.2.1:10.1.2.1:255.255.255.0 ";

void SetNetwork(ZRN_DeviceProperties& properties, const wchar_t* address) {
    properties.EditAddress(false).Parse(address);
    properties.EditGateway(false).Parse(L"10.1.2.1");
    properties.EditNetmask(false).Parse(L"255.255.255.0");
}

TEST(CorvaneBoot, ArgumentsByteExactForEachModelAndChoice) {
    ScopedDeviceProperties scoped;
    struct Case {
        int32_t model;
        bool console, ipOff;
        std::wstring text;
    } cases[] = {
        {9, true, true, L"console=ttyS0,115200n8 ip=off " + kRoot + L" mem=128M" + kTail},
        {9, false, true, L" ip=off " + kRoot + L"quiet loglevel=0  mem=128M" + kTail},
        {9, true, false, L"console=ttyS0,115200n8 " + kIp + kRoot + L" mem=128M" + kTail},
        {9, false, false, L" " + kIp + kRoot + L"quiet loglevel=0  mem=128M" + kTail},
        {6, true, true, L"console=ttyS0,115200n8 ip=off " + kRoot + L" mem=76M" + kTail},
        {6, false, true, L" ip=off " + kRoot + L"quiet loglevel=0  mem=76M" + kTail},
        {6, true, false, L"console=ttyS0,115200n8 " + kIp + kRoot + L" mem=76M" + kTail},
        {6, false, false, L" " + kIp + kRoot + L"quiet loglevel=0  mem=76M" + kTail},
        {10, true, true, L"console=ttyS1,115200n8 ip=off " + kRoot + L" mem=76M" + kTail},
        {10, false, true, L" ip=off " + kRoot + L"quiet loglevel=0  mem=76M" + kTail},
        {10, true, false, L"console=ttyS1,115200n8 " + kIp + kRoot + L" mem=76M" + kTail},
        {10, false, false, L" " + kIp + kRoot + L"quiet loglevel=0  mem=76M" + kTail},
    };
    for (const Case& c : cases) {
        CorvanePtr camera = MakeCorvane(0, c.model);
        SetNetwork(*Properties(*camera), L"10.1.2.3");
        std::wstring text = L"old";
        ASSERT_EQ(camera->BuildBootArguments(text, c.console, c.ipOff), ZRN_STATUS_OK);
        EXPECT_EQ(text, c.text) << c.model << c.console << c.ipOff;
    }
    // Model 9, console on, ip off: two blanks before "mem=".
    CorvanePtr camera = MakeCorvane(0, 9);
    std::wstring text;
    camera->BuildBootArguments(text, true, true);
    EXPECT_NE(text.find(L"10M  mem=128M"), std::wstring::npos);
}

TEST(CorvaneBoot, AnAddressThatIsNoIPv4AddressWritesNothing) {
    ScopedDeviceProperties scoped;
    LogCapture log;
    CorvanePtr camera = MakeCorvane(0, 9);
    ZRN_DeviceProperties& properties = *Properties(*camera);
    SetNetwork(properties, L"10.1.2.3 init=/bin/sh");
    properties.EditUbootArgsConsole(false) = L"kept";
    std::wstring text = L"old";
    EXPECT_EQ(camera->BuildBootArguments(text, true, false), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(text.empty());
    std::string document;
    EXPECT_EQ(WriteCamera(*camera, document), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(document.find("<camera"), std::string::npos);
    EXPECT_EQ(document.find("init="), std::string::npos);
    EXPECT_EQ(properties.GetUbootArgsConsole(), L"kept");
}

}  // namespace
