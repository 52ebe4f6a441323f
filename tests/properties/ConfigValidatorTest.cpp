// The configuration check before sending: one table of cases over versions, network settings,
// video outputs and the snapshot upload, and the texts of the items.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "camera/Camera.h"
#include "core/TextHelpers.h"
#include "properties/ConfigValidator.h"
#include "properties/DeviceProperties.h"
#include "support/LogCapture.h"

namespace {

using Item = ZRN_ConfigValidator::Item;
using Device = ZRN_ConfigValidator::Device;

// Feeds device versions and property records to ZRN_ConfigValidator and compares the items it
// reports, errors apart from warnings. An item is a pair of kind and value, and lists are compared
// in order, duplicates included. The table tests start from settings that pass and let a small
// setup function change them, so a reported item can be traced to that change. The other tests
// cover the item texts, the validation modes, the log output and the search for two services on
// one port.
ZRN_Version Version(int32_t major, int32_t minor, int32_t build, int32_t year) {
    ZRN_Version v;
    v.m_major = major;
    v.m_minor = minor;
    v.m_build = build;
    // Day and time are fixed, so two versions with equal numbers and year are equal in full, as
    // the boot loader and main version of the baseline are.
    v.m_dateTime.SetDate(year, 1, 1);
    v.m_dateTime.SetTime(0, 0, 0, 0);
    return v;
}

ZRN_Address Ip(const wchar_t* text) {
    ZRN_Address a;
    a.SetText(text);
    return a;
}

// An output of the default video group switched on at a resolution and frame rate: 0 the display,
// 1 the H.264 encoder, 2 the MJPEG encoder.
void Enable(ZRN_DeviceProperties& record, int32_t output, int32_t resolution, int32_t n, int32_t m) {
    ZRN_DevicePropertiesVideo& video = *record.GetVideo();
    ZRN_DevicePropertiesVideoOutput* item = video.GetOutput(static_cast<size_t>(output));
    item->SetResolution(resolution);
    item->SetFrameRate(ZRN_FrameRate(n, m));
    // The cast relies on output 0 of the default group being the display, which has a flag of its
    // own.
    if (output == 0) static_cast<ZRN_DevicePropertiesVideoDisplay*>(item)->SetEnabled(true);
    // Encoders have no such flag here; a source on their profile switches them on. Profiles don't
    // count the display, so output 1 uses profile 0 and output 2 uses profile 1.
    if (output > 0) video.GetProfile(static_cast<size_t>(output) - 1)->SetSource(L"VideoSource_0");
}

struct Case {
    const char* m_what;
    // Runs after the baseline has been filled in, so it can override the device as well as the
    // record.
    std::function<void(Device&, ZRN_DeviceProperties&)> m_setup;
    std::vector<Item> m_errors;
    std::vector<Item> m_warnings;
};

}  // namespace

TEST(ConfigValidator, TableOfCases) {
    const Item e3{2, 3}, e4{2, 4}, e6{2, 6}, e8{2, 8}, e9{2, 9}, e12{2, 12}, e13{2, 13}, e17{2, 17};
    const Case cases[] = {
        {"no boot loader version", [](Device& d, ZRN_DeviceProperties& r) {
             d.m_bootLoader.Clear();
             r.SetEthernetMtu(100);
         }, {e8, e12}, {}},
        {"boot loader newer", [](Device& d, ZRN_DeviceProperties&) { d.m_bootLoader = Version(2, 8, 0, 2012); }, {e9}, {}},
        {"main older, boot-loader mode", [](Device& d, ZRN_DeviceProperties&) {
             // Same versions as the next case; the device mode alone turns error 8 into error 9.
             d.m_bootLoader = Version(2, 8, 0, 2012);
             d.m_main = Version(2, 6, 0, 2012);
             d.m_deviceMode = 1;
         }, {e9}, {}},
        {"main older, normal mode", [](Device& d, ZRN_DeviceProperties&) {
             d.m_bootLoader = Version(2, 8, 0, 2012);
             d.m_main = Version(2, 6, 0, 2012);
         }, {e8}, {}},
        {"dhcp", [](Device&, ZRN_DeviceProperties& r) {
             // The empty address would be error {2, 0} in the fixed mode, as a later case shows;
             // with mode 1 only the warning remains.
             r.SetIpConfigMode(1);
             r.SetAddress(ZRN_Address());
         }, {}, {{3, 1}}},
        {"subnet zero", [](Device&, ZRN_DeviceProperties& r) { r.SetAddress(Ip(L"192.168.1.0")); }, {{1, 2}}, {}},
        {"illegal mask", [](Device&, ZRN_DeviceProperties& r) { r.SetNetmask(Ip(L"255.0.255.0")); }, {{1, 7}}, {}},
        {"gateway elsewhere", [](Device&, ZRN_DeviceProperties& r) { r.SetGateway(Ip(L"10.0.0.1")); }, {{1, 5}}, {}},
        {"unset address", [](Device&, ZRN_DeviceProperties& r) { r.SetAddress(ZRN_Address()); }, {{2, 0}}, {}},
        {"MTU 261", [](Device&, ZRN_DeviceProperties& r) { r.SetEthernetMtu(261); }, {e12}, {}},
        {"MTU 262", [](Device&, ZRN_DeviceProperties& r) { r.SetEthernetMtu(262); }, {}, {}},
        {"three resolutions", [](Device&, ZRN_DeviceProperties& r) {
             // Three outputs at three different resolutions, 0, 1 and 3, are one too many.
             Enable(r, 0, 0, 1, 4);
             Enable(r, 1, 1, 1, 4);
             Enable(r, 2, 3, 1, 4);
         }, {e3}, {}},
        {"same resolution twice", [](Device&, ZRN_DeviceProperties& r) {
             // The rates 1/2 and 2/3 draw a warning further down, where the resolutions differ;
             // with one shared resolution they pass.
             Enable(r, 1, 0, 1, 2);
             Enable(r, 2, 0, 2, 3);
         }, {}, {}},
        {"HD pair on model 9", [](Device& d, ZRN_DeviceProperties& r) {
             d.m_modelType = 9;
             Enable(r, 1, 4, 1, 4);
             Enable(r, 2, 5, 1, 4);
         }, {e4}, {}},
        {"HD pair on model 6", [](Device&, ZRN_DeviceProperties& r) {
             // Model 6 reports error 6 once for each of the two encoders, then the error for the
             // pair that model 9 reports alone.
             Enable(r, 1, 4, 1, 4);
             Enable(r, 2, 5, 1, 4);
         }, {e6, e6, e4}, {}},
        {"rates 1/2 and 2/3", [](Device&, ZRN_DeviceProperties& r) {
             Enable(r, 1, 0, 1, 2);
             Enable(r, 2, 1, 2, 3);
         }, {}, {{3, 0}}},
        {"rates 1/2 and 1/2", [](Device&, ZRN_DeviceProperties& r) {
             Enable(r, 1, 0, 1, 2);
             Enable(r, 2, 1, 1, 2);
         }, {}, {}},
        {"upload without host", [](Device&, ZRN_DeviceProperties& r) {
             // With the MJPEG encoder on, only the missing host is left to report; the next case
             // leaves the encoder off and gets error 17 as well.
             Enable(r, 2, 0, 1, 1);
             r.GetVideo()->SetSnapshotUploadEnabled(true);
         }, {e13}, {}},
        {"upload without MJPEG", [](Device&, ZRN_DeviceProperties& r) { r.GetVideo()->SetSnapshotUploadEnabled(true); },
         {e13, e17}, {}},
    };
    for (const Case& c : cases) {
        Device device;
        // The baseline that must pass: equal versions, normal mode, and an address and gateway
        // that share the network 192.168.1.0.
        device.m_bootLoader = Version(2, 7, 0, 2012);
        device.m_main = Version(2, 7, 0, 2012);
        device.m_deviceMode = 0;
        ZRN_DeviceProperties record;
        record.SetAddress(Ip(L"192.168.1.10"));
        record.SetNetmask(Ip(L"255.255.255.0"));
        record.SetGateway(Ip(L"192.168.1.1"));
        c.m_setup(device, record);
        ZRN_ConfigValidator validator;
        // Mode 0 checks everything.
        validator.Validate(device, &record, 0);
        // Order and repetition count, so moving a check inside the validator changes the expected
        // lists.
        EXPECT_EQ(c.m_errors, validator.GetErrors()) << c.m_what;
        EXPECT_EQ(c.m_warnings, validator.GetWarnings()) << c.m_what;
    }
}

TEST(ConfigValidator, ItemTexts) {
    ZRN_DeviceProperties record;
    record.SetEthernetMtu(100);
    Device device;
    device.m_bootLoader.Clear();
    ZRN_ConfigValidator validator;
    validator.Validate(device, &record, 0);
    // The address was never set, which adds {2, 0} between the version error and the MTU error.
    ASSERT_EQ(3u, validator.GetErrors().size());
    std::wstring first, second, third;
    // The wording is fetched by kind and value, so the test fixes the layout of the list and not
    // the texts themselves.
    EnumValueText(first, 2, 8);
    EnumValueText(second, 2, 0);
    EnumValueText(third, 2, 12);
    std::wstring text;
    EXPECT_EQ(L" - " + first + L"\n - " + second + L"\n - " + third + L"\n", validator.GetErrorText(text, L" - "));
    // The same string is passed again: its old content is replaced, not extended. A null prefix
    // means none, while the line break after each item stays.
    EXPECT_EQ(first + L"\n" + second + L"\n" + third + L"\n", validator.GetErrorText(text, nullptr));
    EXPECT_FALSE(validator.HasWarnings());
}

TEST(ConfigValidator, ModeOneChecksOnlyTheVideo) {
    ZRN_DeviceProperties record;
    record.SetEthernetMtu(100);
    Enable(record, 1, 4, 1, 4);
    Device device;
    device.m_bootLoader.Clear();
    ZRN_ConfigValidator video;
    // Mode 1 skips versions and network settings, so the cleared boot loader and the MTU of 100 go
    // unreported and only the encoder's resolution 4 is found.
    video.Validate(device, &record, 1);
    EXPECT_EQ((std::vector<Item>{{2, 6}}), video.GetErrors());
    ZRN_ConfigValidator unknown;
    LogCapture log;
    unknown.Validate(device, &record, 5);
    EXPECT_EQ(1u, log.Count(L"CfgValid - Unknown validation mode; validating all properties"));
    // An unknown mode falls back to the full check: errors 8, 0 and 12 as in the test of the
    // texts, plus the video error 6.
    EXPECT_EQ(4u, unknown.GetErrors().size());
}

TEST(ConfigValidator, UploadCredentialsReachNoLogLine) {
    ZRN_DeviceProperties record;
    ZRN_DevicePropertiesVideo& video = *record.GetVideo();
    video.SetSnapshotUploadEnabled(true);
    video.SetSnapshotUploadUrl(L"ftp://operator:s3cr3t-word@%zz/?freq=PT0S&tod=true");
    Device device;
    ZRN_ConfigValidator validator;
    // Opened just before the check, so the lines searched are those written while validating.
    LogCapture log;
    validator.Validate(device, &record, 1);
    // The malformed address must really be examined and rejected, or the absence of log lines
    // would prove nothing. Error 17 is there because no MJPEG encoder is on.
    EXPECT_EQ((std::vector<Item>{{2, 14}, {2, 15}, {2, 16}, {2, 17}}), validator.GetErrors());
    EXPECT_EQ(0u, log.Count(L"s3cr3t"));
    EXPECT_EQ(0u, log.Count(L"operator"));
}

// What the device answers on and at: the camera address fits the one byte Pelco-D and Cohu carry,
// a service that is on has a port, and no two protocols share a port and transport (the maker's
// protocol answers on 53935 over UDP besides its additional port; ONVIF and the web server are one
// server). Errors 18, 19 and 20 name what they found.
TEST(ConfigValidator, CameraAddressPortsAndProtocolsOnOnePort) {
    struct PortCase {
        const char* m_what;
        std::function<void(ZRN_DeviceProperties&)> m_setup;
        std::vector<int32_t> m_values;  // the error values, kind 2
    };
    // The camera address is accepted from 1 to 255. A port is written as its number and whether
    // the service is on; 70000 does not fit a 16-bit port, yet passes because the service is off.
    const PortCase cases[] = {
        {"the defaults", [](ZRN_DeviceProperties&) {}, {}},
        {"address 255", [](ZRN_DeviceProperties& r) { r.SetMultidropId(255); }, {}},
        {"address 300", [](ZRN_DeviceProperties& r) { r.SetMultidropId(300); }, {18}},
        {"address 0", [](ZRN_DeviceProperties& r) { r.SetMultidropId(0); }, {18}},
        {"NTCIP and Cohu on UDP 4002", [](ZRN_DeviceProperties& r) {
             r.SetPortNtcip({4002, true});
             r.SetPortCohu({4002, true});
         }, {20}},
        {"NTCIP on UDP and Cohu on TCP 4002", [](ZRN_DeviceProperties& r) {
             r.SetPortNtcip({4002, true});
             r.SetPortCohu({4002, true});
             // Transport 1 is TCP; without this line Cohu stays on UDP and the case equals the
             // clash above.
             r.SetTransportCohu(1);
         }, {}},
        {"Cohu off", [](ZRN_DeviceProperties& r) {
             r.SetPortNtcip({4002, true});
             // Same port and transport again, but a service that is off can't clash.
             r.SetPortCohu({4002, false});
         }, {}},
        {"Pelco-D on the maker's port", [](ZRN_DeviceProperties& r) { r.SetPortPelcoD({53935, true}); }, {20}},
        {"the maker's additional port on its main one", [](ZRN_DeviceProperties& r) { r.SetPortZov({53935, true}); }, {}},
        {"RTSP on the web server's port", [](ZRN_DeviceProperties& r) { r.SetPortRtsp({55003, true}); }, {20}},
        {"a port of 0 that is on", [](ZRN_DeviceProperties& r) { r.SetPortPelcoD({0, true}); }, {19}},
        {"a port of 70000 that is off", [](ZRN_DeviceProperties& r) { r.SetPortPelcoD({70000, false}); }, {}},
    };
    for (const PortCase& c : cases) {
        Device device;
        device.m_bootLoader = Version(2, 7, 0, 2012);
        device.m_main = Version(2, 7, 0, 2012);
        device.m_deviceMode = 0;
        ZRN_DeviceProperties record;
        // The network settings have to pass here too, or their errors would mix with the ones
        // about ports.
        record.SetAddress(Ip(L"192.168.1.10"));
        record.SetNetmask(Ip(L"255.255.255.0"));
        record.SetGateway(Ip(L"192.168.1.1"));
        c.m_setup(record);
        ZRN_ConfigValidator validator;
        validator.Validate(device, &record, 0);
        std::vector<int32_t> values;
        for (const Item& item : validator.GetErrors()) {
            // The kind is checked once per item, which lets the table list bare values.
            EXPECT_EQ(2, item.m_kind) << c.m_what;
            values.push_back(item.m_value);
        }
        EXPECT_EQ(c.m_values, values) << c.m_what;
    }
    // The clash names both protocols, the transport and the port.
    ZRN_DeviceProperties record;
    record.SetPortNtcip({4002, true});
    record.SetPortCohu({4002, true});
    const std::vector<ZRN_ConfigValidator::Service> services = ZRN_ConfigValidator::Services(record);
    size_t first = 0, second = 0;
    // On success the two indexes point into the services list, in list order: NTCIP comes before
    // Cohu.
    ASSERT_TRUE(ZRN_ConfigValidator::FindPortClash(services, first, second));
    EXPECT_EQ(L"NTCIP Protocol", services[first].m_name);
    EXPECT_EQ(L"Cohu Protocol", services[second].m_name);
    EXPECT_EQ(4002, services[first].m_port);
    // Transport 0 is UDP, which both protocols use when no transport is set.
    EXPECT_EQ(0, services[first].m_transport);
}
