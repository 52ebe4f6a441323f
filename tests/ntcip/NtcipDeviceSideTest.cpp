// The NTCIP device side: SNMPv1 requests handed to the codec as the device-side feed hands them,
// answered from and applied to a camera object.
#include <gtest/gtest.h>
#include "NtcipDeviceSideSupport.h"
#include "camera/DeviceSideFeed.h"
#include "overlay/VideoOverlayObjectText.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "support/LogCapture.h"

using namespace ntcipdevice;
using ber::Bytes;

namespace {

Bytes Octets(std::initializer_list<int> bytes) {
    Bytes b;
    for (int v : bytes) b.push_back(static_cast<uint8_t>(v));
    return ber::OctetBytes(b);
}

std::string Str(std::initializer_list<int> bytes) {
    std::string s;
    for (int v : bytes) s.push_back(static_cast<char>(v));
    return s;
}

void SetAxis(ZRN_Camera& camera, int axis, int mode, int speed, int target) {
    ZRN_CameraAxisState& a = camera.GetAxisStates()[axis];
    a.m_mode = mode;
    a.m_speed = speed;
    a.m_position = target;
}

}  // namespace

TEST(NtcipDeviceSide, PositionAnswersFollowTheAxisRecord) {
    struct Case {
        int mode, speed, target;
        std::string bytes;
    };
    const Case cases[] = {
        {3, 65535, -1000, Str({0x02, 0x7F, 0x03, 0xE8})},
        {6, 0, 0, Str({0x00, 0x00, 0x00})},
        {2, -5, 300, Str({0x01, 0x00, 0x01, 0x2C})},
        {5, 32768, 65535, Str({0x01, 0x40, 0xFF, 0xFF})},
    };
    DeviceCamera device;
    for (const Case& c : cases) {
        SetAxis(device.Camera(), 0, c.mode, c.speed, c.target);
        const Answer a = Process(device.Camera(), Get({"7.4.1.0"}));
        ASSERT_TRUE(a.answered) << c.mode;
        EXPECT_EQ(c.bytes, a.Bytes(0)) << c.mode;
    }
}

TEST(NtcipDeviceSide, GetAnswersAndRefusedIndexes) {
    DeviceCamera device(DeviceCamera::kWithOverlay, 9);
    struct Case {
        const char* oid;
        int32_t errorStatus;  // 0: answered with the value below
        uint32_t value;
    };
    const Case cases[] = {
        {"6.1.2.0", 0, 2},          {"6.1.3.1.6.1", 0, 2},   {"6.1.3.1.6.2", 0, 3},  {"6.1.3.1.6.3", 3, 0},
        {"6.1.3.1.1.0", 3, 0},      {"7.10.2.1.1.7", 0, 7},  {"7.10.2.1.1.0", 3, 0}, {"7.10.2.1.1.256", 3, 0},
        {"7.10.3.0", 0, 0},         {"7.10.3.1", 3, 0},      {"7.9.2.1.2.1", 3, 0},  {"7.9.1.0", 0, 0},
        {"7.11.2.0", 0, 0},         {"7.3.3.0", 0, 0},       {"7.2.1.0", 0, 0},      {"7.10.1.0", 0, 255},
    };
    for (const Case& c : cases) {
        const Answer a = Process(device.Camera(), Get({c.oid}));
        ASSERT_TRUE(a.answered) << c.oid;
        EXPECT_EQ(c.errorStatus, a.errorStatus) << c.oid;
        if (c.errorStatus == 0) EXPECT_EQ(c.value, a.Uint(0)) << c.oid;
        else EXPECT_EQ(1, a.errorIndex) << c.oid;  // the first binding, counted from 1 on the wire
    }
    // Values the camera read from its device: the current preset, temperature and pressure
    // (hundredths, cut toward zero before the low byte is taken).
    const struct {
        uint32_t readId;
        int32_t value;
        const char* oid;
        bool bytes;  // a one-byte octet string, else a number
        uint32_t answer;
    } readings[] = {
        {ZRN_MESSID_CURRENT_PRESET_GET, 4, "7.3.3.0", false, 5},
        {ZRN_MESSID_CURRENT_PRESET_GET, 0, "7.3.3.0", false, 1},
        {ZRN_MESSID_CURRENT_PRESET_GET, -1, "7.3.3.0", false, 0},
        {ZRN_MESSID_TEMPERATURE_GET, 2599, "7.6.5.0", true, 25},
        {ZRN_MESSID_TEMPERATURE_GET, 2600, "7.6.5.0", true, 26},
        {ZRN_MESSID_PRESSURE_GET, 1099, "7.6.7.0", true, 10},
    };
    for (const auto& r : readings) {
        ASSERT_TRUE(device.Reported(r.readId, r.value)) << r.oid;
        const Answer a = Process(device.Camera(), Get({r.oid}));
        ASSERT_TRUE(a.answered) << r.oid;
        if (r.bytes) {
            EXPECT_EQ(std::string(1, static_cast<char>(r.answer)), a.Bytes(0)) << r.oid << " " << r.value;
        } else {
            EXPECT_EQ(r.answer, a.Uint(0)) << r.oid << " " << r.value;
        }
    }

    EXPECT_EQ("Corvane CV390P-H.264 HD", Process(device.Camera(), Get({"6.1.3.1.4.1"})).Bytes(0));
    EXPECT_EQ("Corvane", Process(device.Camera(), Get({"6.1.3.1.3.2"})).Bytes(0));
    device.Camera().SetModelType(8);
    EXPECT_EQ("Corvane MODEL UNKNOWN", Process(device.Camera(), Get({"6.1.3.1.4.1"})).Bytes(0));
}

TEST(NtcipDeviceSide, LabelsAreTheTextObjectsOfTheOverlay) {
    DeviceCamera device;
    ZRN_Camera& camera = device.Camera();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetTextOverlayText(2, std::wstring(L"A") + wchar_t(0x263A) + L"\u00E9", false));
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetTextOverlayColor(2, ZRN_Color(ZRN_Color::ZRN_COLOR_RED), false));
    ZRN_Rect rect(0, 51, 255, 102);
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetTextOverlayRect(2, ZRN_Size(255, 255), rect, false));
    const Answer a = Process(camera, Get({"7.10.2.1.2.3", "7.10.2.1.5.3", "7.10.2.1.6.3", "7.10.2.1.4.3",
                                          "7.10.2.1.8.3", "7.10.2.1.8.9"}));
    ASSERT_TRUE(a.answered);
    EXPECT_EQ(0, a.errorStatus);
    EXPECT_EQ(Str({'A', '?', 0xE9}), a.Bytes(0));
    EXPECT_EQ(4u, a.Uint(1));
    EXPECT_EQ(51u, a.Uint(2));
    EXPECT_EQ(51u, a.Uint(3));
    EXPECT_EQ(Str({0xC0}), a.Bytes(4));
    EXPECT_EQ(Str({0x40}), a.Bytes(5));  // a new label: no text, shown

    // Sets: text, colour, row and status reach the object; a bad colour is refused.
    const Answer s = Process(camera, Set({{"7.10.2.1.2.3", ber::Octets("ABC")},
                                          {"7.10.2.1.5.3", ber::Integer(2)},
                                          {"7.10.2.1.6.3", ber::Integer(10)},
                                          {"7.10.2.1.8.3", Octets({0x00})}}));
    ASSERT_TRUE(s.answered);
    EXPECT_EQ(0, s.errorStatus);
    TestOverlays::Text* label = device.Overlays()->At(2);
    EXPECT_EQ(L"ABC", label->text);
    EXPECT_EQ(ZRN_Color(ZRN_Color::ZRN_COLOR_GREEN), label->color);
    EXPECT_FALSE(label->shown);
    EXPECT_EQ(10u, s.Uint(2));
    EXPECT_EQ(3, Process(camera, Set({{"7.10.2.1.5.3", ber::Integer(18)}})).errorStatus);
    EXPECT_EQ(3, Process(camera, Set({{"7.10.2.1.2.0", ber::Octets("X")}})).errorStatus);
    EXPECT_EQ(3, Process(camera, Set({{"7.10.2.1.6.1", ber::Integer(300)}})).errorStatus);
}

// Labels are the overlay's text objects by the number the overlay keeps for each (saved with
// the object), not by the font an object uses: two objects that share a font stay two labels,
// and a label asked for again and again is made once.
TEST(NtcipDeviceSide, LabelsKeepTheirNumberWhateverFontTheyUse) {
    ZRN_MessageNtcip::RegisterFactoryRows();
    ZRN_DeviceProperties::InstallFactory();
    auto camera = std::make_unique<ntciptest::NtcipCamera>(6);
    ZRN_IDeviceProperties::SetFactory(nullptr);
    auto* record = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
    ASSERT_NE(nullptr, record);
    ZRN_DevicePropertiesVideoOverlay* overlay = record->GetVideo()->GetOverlay();
    std::vector<ZRN_VideoOverlayObjectText*> texts;
    for (int32_t number = 0; number < 2; ++number) {
        auto* text = new ZRN_VideoOverlayObjectText();
        text->SetFontIndex(0);
        text->SetPublicIndex(number);
        ASSERT_EQ(ZRN_STATUS_OK, overlay->AddObject(text));
        texts.push_back(text);
    }
    const Answer set = Process(*camera, Set({{"7.10.2.1.2.1", ber::Octets("ONE")}, {"7.10.2.1.2.2", ber::Octets("TWO")}}));
    ASSERT_TRUE(set.answered);
    EXPECT_EQ(0, set.errorStatus);
    EXPECT_EQ(L"ONE", texts[0]->GetText());
    EXPECT_EQ(L"TWO", texts[1]->GetText());
    EXPECT_EQ("TWO", Process(*camera, Get({"7.10.2.1.2.2"})).Bytes(0));
    EXPECT_EQ(2u, overlay->GetObjects().size());
    // Label 9, beyond the objects held: one new object, however often it is read.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Process(*camera, Get({"7.10.2.1.2.9"})).answered) << i;
    EXPECT_EQ(3u, overlay->GetObjects().size());
    camera->Close();
    ntciptest::DrainWorker();
    camera.reset();
    ntciptest::DrainWorker();
}

// Without a text overlay there is no label text to read and no label to set: noSuchName, naming
// the binding; the other label objects still read their defaults.
TEST(NtcipDeviceSide, LabelsWithoutAnOverlay) {
    DeviceCamera device(DeviceCamera::kPlain);
    ZRN_Camera& camera = device.Camera();
    std::wstring text;
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, camera.GetTextOverlayText(0, text));
    struct Case {
        std::vector<uint8_t> request;
        int32_t errorIndex;
    };
    const Case cases[] = {
        {Get({"7.10.2.1.2.1"}), 1},
        {Get({"6.1.2.0", "7.10.2.1.2.1"}), 2},
        {Set({{"7.10.2.1.2.1", ber::Octets("x")}}), 1},
        {Set({{"7.3.2.0", ber::Integer(3)}, {"7.10.2.1.5.1", ber::Integer(3)}}), 2},
        {Set({{"7.10.2.1.8.1", Octets({0x40})}}), 1},
    };
    for (const Case& c : cases) {
        const Answer a = Process(camera, c.request);
        ASSERT_TRUE(a.answered) << c.errorIndex;
        EXPECT_EQ(2, a.errorStatus) << c.errorIndex;
        EXPECT_EQ(c.errorIndex, a.errorIndex);
    }
    EXPECT_EQ(-1, camera.GetLastSavedPreset());
    const Answer a = Process(camera, Get({"7.10.2.1.4.1", "7.10.2.1.5.1", "7.10.2.1.8.1"}));
    ASSERT_TRUE(a.answered);
    EXPECT_EQ(0u, a.Uint(0));
    EXPECT_EQ(7u, a.Uint(1));
    EXPECT_EQ(Str({0x00}), a.Bytes(2));
}

TEST(NtcipDeviceSide, SetEffectsOnTheCamera) {
    DeviceCamera device;
    ZRN_Camera& camera = device.Camera();

    Answer a = Process(camera, Set({{"7.3.1.0", ber::Integer(5)}}));
    EXPECT_EQ(0, a.errorStatus);
    EXPECT_EQ(5u, a.Uint(0));
    EXPECT_EQ(4, camera.GetLastGotoPreset());
    EXPECT_EQ(3, Process(camera, Set({{"7.3.1.0", ber::Integer(0)}})).errorStatus);
    EXPECT_EQ(3, Process(camera, Set({{"7.3.1.0", ber::Integer(256)}})).errorStatus);

    // Thresholds: the object carries high, then low.
    ASSERT_EQ(0, Process(camera, Set({{"7.6.4.0", Octets({0x3C, 0x05})}})).errorStatus);
    int32_t low = 0, high = 0;
    camera.GetTemperatureLimits(low, high);
    EXPECT_EQ(500, low);
    EXPECT_EQ(6000, high);
    EXPECT_EQ(Str({0x3C, 0x05}), Process(camera, Get({"7.6.4.0"})).Bytes(0));

    // Lens control: 40 80 turns auto focus on and leaves auto iris; C0 00 turns both off.
    ASSERT_EQ(0, Process(camera, Set({{"7.5.4.0", Octets({0x40, 0x80})}})).errorStatus);
    EXPECT_EQ(1, camera.GetAutoFocusWriteValue());
    const int32_t irisBefore = camera.GetAutoIrisWriteValue();
    ASSERT_EQ(0, Process(camera, Set({{"7.5.4.0", Octets({0xC0, 0x00})}})).errorStatus);
    EXPECT_EQ(0, camera.GetAutoFocusWriteValue());
    EXPECT_EQ(0, camera.GetAutoIrisWriteValue());
    (void)irisBefore;

    // The menu: 7 is echoed with its line, 10 refused.
    LogCapture log;
    a = Process(camera, Set({{"7.11.2.0", ber::Integer(7)}}));
    EXPECT_EQ(0, a.errorStatus);
    EXPECT_EQ(7u, a.Uint(0));
    EXPECT_EQ(1u, log.Count(L"NTICP - Menu increment not supported"));
    EXPECT_EQ(3, Process(camera, Set({{"7.11.2.0", ber::Integer(10)}})).errorStatus);

    // Time-outs are answered 0.
    a = Process(camera, Set({{"7.2.1.0", ber::Integer(1000)}}));
    EXPECT_EQ(0, a.errorStatus);
    EXPECT_EQ(0u, a.Uint(0));
}

TEST(NtcipDeviceSide, PositionsGoToTheCameraAsOneListAndARefusalChangesNothing) {
    DeviceCamera device;
    ZRN_Camera& camera = device.Camera();
    const Answer a = Process(camera, Set({{"7.4.1.0", Octets({0x01, 0xF6, 0x01, 0xF4})},
                                          {"7.4.2.0", Octets({0x02, 0x40, 0x10, 0x00})}}));
    ASSERT_EQ(0, a.errorStatus);
    ZRN_CameraAxisState* axes = camera.GetAxisStates();
    EXPECT_EQ(2, axes[0].m_mode.load());
    EXPECT_EQ(ScaleSpeed(-10, 127, 65535), axes[0].m_speed.load());
    EXPECT_EQ(-500, axes[0].m_position.load());
    EXPECT_EQ(3, axes[1].m_mode.load());
    EXPECT_EQ(0x1000, axes[1].m_position.load());

    EXPECT_EQ(3, Process(camera, Set({{"7.4.1.0", Octets({0x04, 0x00, 0x00, 0x00})}})).errorStatus);
    EXPECT_EQ(3, Process(camera, Set({{"7.4.1.0", Octets({0x00, 0x80, 0x00, 0x00})}})).errorStatus);

    // The third binding is refused: a Set acts as one, so neither the preset nor the position
    // before it changes anything.
    const Answer r = Process(camera, Set({{"7.3.2.0", ber::Integer(3)},
                                          {"7.4.3.0", Octets({0x02, 0x10, 0x00, 0x20})},
                                          {"7.11.2.0", ber::Integer(200)}}));
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(3, r.errorStatus);
    EXPECT_EQ(3, r.errorIndex);
    EXPECT_EQ(9u, r.args.size());  // every binding up to the refused one, echoed
    EXPECT_EQ(-1, camera.GetLastSavedPreset());
    EXPECT_NE(0x20, axes[2].m_position.load());
    // A position query only answers: a Set of one is refused as read-only.
    const Answer q = Process(camera, Set({{"7.3.2.0", ber::Integer(3)}, {"7.4.6.0", ber::Integer(5)}}));
    ASSERT_TRUE(q.answered);
    EXPECT_EQ(4, q.errorStatus);
    EXPECT_EQ(2, q.errorIndex);
    EXPECT_EQ(-1, camera.GetLastSavedPreset());
}

// Malformed identifiers make a request malformed (no answer); a request-id written in five
// octets comes back as it was sent.
TEST(NtcipDeviceSide, MalformedIdentifiersAndWideRequestIds) {
    DeviceCamera device;
    ZRN_Camera& camera = device.Camera();
    auto withOid = [](const Bytes& oid) { return Request(0xA0, {ber::Binding(oid, ber::Null())}); };
    EXPECT_TRUE(Process(camera, withOid(ber::Oid("6.1.2.0"))).answered);
    for (const Bytes& oid : {Bytes{0x06, 0x03, 0x2B, 0x06, 0x81}, Bytes{0x06, 0x00}}) {
        const Answer a = Process(camera, withOid(oid));
        EXPECT_FALSE(a.answered) << oid.size();
        EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, a.status) << oid.size();
    }
    for (int64_t id : {2147483647LL, 2147483648LL, 4294967295LL, -5LL}) {
        ber::Message m;
        m.pdu = 0xA0;
        m.requestId = id;
        m.bindings = {ber::Binding(ber::Oid("6.1.2.0"), ber::Null())};
        const Answer a = Process(camera, m.Encode());
        ASSERT_TRUE(a.answered) << id;
        ber::Message expected = m;
        expected.pdu = 0xA2;
        expected.bindings = {ber::Binding(ber::Oid("6.1.2.0"), ber::Integer(2))};
        EXPECT_EQ(expected.Encode(), a.wire) << id;
    }
}

TEST(NtcipDeviceSide, ErrorsEchoUnknownIdentifiersAndNameTheFailedBinding) {
    DeviceCamera device;
    ZRN_Camera& camera = device.Camera();
    // The second identifier is not in the table: noSuchName, index 2, both echoed.
    const std::vector<uint8_t> unknown =
        Request(0xA0, {ber::Binding(ber::Oid("6.1.2.0"), ber::Null()), ber::Binding(ber::Oid("99.7.0"), ber::Null())});
    Answer a = Process(camera, unknown);
    ASSERT_TRUE(a.answered);
    EXPECT_EQ(2, a.errorStatus);
    EXPECT_EQ(2, a.errorIndex);
    const Bytes echoed = ber::Oid("99.7.0");
    EXPECT_NE(std::search(a.wire.begin(), a.wire.end(), echoed.begin(), echoed.end()), a.wire.end());

    // A read-only object in a Set: readOnly, index 1.
    a = Process(camera, Set({{"6.1.3.1.4.1", ber::Octets("x")}}));
    EXPECT_EQ(4, a.errorStatus);
    EXPECT_EQ(1, a.errorIndex);

    // GetNext: noSuchName for the first binding.
    a = Process(camera, Request(0xA1, {ber::Binding(ber::Oid("6.1.2.0"), ber::Null())}));
    EXPECT_EQ(2, a.errorStatus);
    EXPECT_EQ(1, a.errorIndex);

    // 64 bindings: tooBig without bindings; 63 are answered.
    for (size_t n : {63u, 64u, 120u}) {
        std::vector<Bytes> bindings(n, ber::Binding(ber::Oid("6.1.2.0"), ber::Null()));
        a = Process(camera, Request(0xA0, bindings));
        ASSERT_TRUE(a.answered) << n;
        EXPECT_EQ(n > 63 ? 1 : 0, a.errorStatus) << n;
        EXPECT_EQ(n > 63 ? 0u : n * 3, a.args.size()) << n;
    }

    // Another community gets no answer.
    EXPECT_FALSE(Process(camera, Request(0xA0, {ber::Binding(ber::Oid("6.1.2.0"), ber::Null())}, "public")).answered);
    EXPECT_TRUE(Process(camera, Request(0xA0, {ber::Binding(ber::Oid("6.1.2.0"), ber::Null())}, "Kobalt")).answered);
}

TEST(NtcipDeviceSide, TheSetIdentifierFollowsTheConfiguration) {
    DeviceCamera none(DeviceCamera::kNoProperties);
    EXPECT_EQ(0u, Process(none.Camera(), Get({"6.1.1.0"})).Uint(0));

    DeviceCamera device(DeviceCamera::kPlain);
    ZRN_IDeviceProperties* properties = device.Camera().GetDeviceProperties();
    ASSERT_NE(nullptr, properties);
    auto setId = [&]() { return Process(device.Camera(), Get({"6.1.1.0"})).Uint(0); };
    const uint32_t plain = setId();
    properties->EditDeviceName(L"Nord \u00E9\U0001F600");
    ZRN_Address address;
    ASSERT_EQ(ZRN_STATUS_OK, address.Parse(L"10.1.2.3"));
    properties->EditAddress(address);
    const uint32_t named = setId();
    EXPECT_NE(plain, named);

    // The same bytes through Python's own CRC-CCITT (XMODEM) of the standard library.
    const std::string script =
        "import binascii,struct\n"
        "d='Nord \\u00e9\\U0001F600'.encode('utf-16-le')+'10.1.2.3'.encode('utf-16-le')\n"
        "for n in (1,53935,55000,55001,55002): d+=struct.pack('<I',n)\n"
        "print(binascii.crc_hqx(d,0))\n";
    CommandOutput out;
    ASSERT_TRUE(out.Run({"/usr/bin/python3", "-c", script}, 30));
    EXPECT_EQ(std::to_string(named), out.text.substr(0, out.text.find('\n')));
}

TEST(NtcipDeviceSide, FeedEntriesTakeCommunitiesAndNeverLogThem) {
    LogCapture log;
    ZRN_DeviceSideFeed::Entry entry;
    std::wstring camera;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_DeviceSideFeed::ParseEntry(
                                 L"protocol=4&camera=127.0.0.1:161&readcommunity=r-s3cr3t&writecommunity=w-s3cr3t", entry,
                                 camera));
    EXPECT_EQ("r-s3cr3t", entry.readCommunity);
    EXPECT_EQ("w-s3cr3t", entry.writeCommunity);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER,
              ZRN_DeviceSideFeed::ParseEntry(L"protocol=4&readcommunity=r-s3cr3t&bogus=1&writecommunity=w-s3cr3t",
                                             entry, camera));
    EXPECT_EQ(1u, log.Count(L"readcommunity=(masked)&bogus=1&writecommunity=(masked)"));
    EXPECT_EQ(0u, log.Count(L"s3cr3t"));
}
