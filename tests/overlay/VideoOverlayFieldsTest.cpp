/*
 * Checks how an overlay text with %FIELD% marks is split into labels, filled with values from a
 * camera and rendered, and how lists of fields are turned back into such a text. SetText does the
 * splitting, Update fetches the values, and the render calls join what the labels hold, so a text
 * with fields has to go through them in that order. Values are tested on an opened simulated
 * camera with a fixed timestamp; the preset test needs a camera whose link it can hold and
 * release. The clock and the video statistics are global, so tests that depend on them reset them.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "camera/CameraParameters.h"
#include "camera/CameraFixture.h"
#include "camera/DevicePropertiesPlain.h"
#include "comm/Address.h"
#include "core/Clock.h"
#include "core/Timestamp.h"
#include "overlay/VideoOverlayObjectText.h"
#include "support/LogCapture.h"
#include "video/VideoStatistics.h"

using namespace cameratest;

namespace {

using Text = ZRN_VideoOverlayObjectText;

// A simulated camera, opened, with the plain device properties.
class VideoOverlayFields : public testing::Test {
protected:
    // The steps build on each other: protocols are registered before the camera is made, and the
    // accepted model is set before SetModelType asks for it. A fatal failure here makes the
    // framework skip the test body, so tests can use m_properties without checking it.
    void SetUp() override {
        RegisterProtocols();
        m_camera = std::make_unique<TestCamera>(7, 0);
        m_camera->m_acceptedModel = 0;
        ASSERT_EQ(ZRN_STATUS_OK, m_camera->SetModelType(0));
        ASSERT_EQ(ZRN_STATUS_OK, m_camera->ProcessPending());
        // Opening goes on after ProcessPending returns. Waiting until the camera is idle keeps its
        // start-up reading apart from the values a test sets.
        ASSERT_TRUE(WaitUntil([&] { return m_camera->IsReadingFinished() && m_camera->IsIdle(); }));
        m_properties = dynamic_cast<ZRN_DevicePropertiesPlain*>(m_camera->GetDeviceProperties());
        ASSERT_NE(m_properties, nullptr);
        // Sunday 9 March 2014, 07:05:03.
        m_time.m_year = 2014;
        m_time.m_month = 3;
        m_time.m_day = 9;
        m_time.m_dayOfWeek = 0;
        m_time.m_hour = 7;
        m_time.m_minute = 5;
        m_time.m_second = 3;
        m_time.m_millisecond = 0;
    }
    // Also runs when a test stopped at a failed ASSERT, so a frozen clock does not leak into the
    // next test. The clock is released before the camera is destroyed.
    void TearDown() override {
        ZRN_Clock::Reset();
        m_camera.reset();
    }

    // Stores the position as if the camera had reported it, without a move. The unit is a
    // hundredth of the displayed one: -150 shows as -1.50.
    void SetAxis(int32_t axis, int32_t position) {
        m_camera->GetCameraParameters()->GetAxis(axis).m_readPosition.store(position);
    }
    // The text updated once from the camera and shown.
    std::wstring Shown(Text& text) {
        text.Update(m_camera.get(), ZRN_TickTimer(), m_time);
        std::wstring out;
        text.RenderToWide(out);
        return out;
    }

    std::unique_ptr<TestCamera> m_camera;
    // Borrowed from m_camera, so it is valid only while the camera lives.
    ZRN_DevicePropertiesPlain* m_properties = nullptr;
    ZRN_Timestamp m_time;
};

// Puts the labels on one line for comparison: literal text in quotes, fields by name, " | "
// between them.
std::wstring Describe(const std::vector<Text::ZRN_stLabel>& labels) {
    std::wstring out;
    for (const Text::ZRN_stLabel& label : labels) {
        if (!out.empty()) out += L" | ";
        out += label.m_id == Text::ZRN_LABEL_TEXT ? L"'" + label.m_value.GetUnicodeCopy() + L"'" : Text::GetFieldName(label.m_id);
    }
    return out;
}

}  // namespace

TEST(VideoOverlayFieldParse, Texts) {
    struct Case {
        const wchar_t* text;
        const wchar_t* labels;
        const wchar_t* imageName;
    };
    // A mark that names no known field stays in the text as written, and "%%" is not an escape for
    // a single percent sign. Names are case-sensitive, so %name% is plain text. Matching is
    // lenient around a known name: in %2NAME% the digit is dropped, and in %NAMEx the missing
    // closing percent sign and the trailing x do no harm. An image mark gives its name to
    // GetImageName and leaves the bare %IMAGE% as text.
    const Case cases[] = {
        {L"%NAME% at %TIME%", L"NAME | ' at ' | TIME", L""},
        {L"50%% %X%", L"'50%% %X%'", L""},
        {L"%IMAGE#logo%", L"'%IMAGE%'", L"logo"},
        {L"%NAMEx", L"NAME", L""},
        {L"%2NAME%", L"NAME", L""},
        {L"%name%", L"'%name%'", L""},
        {L"%%", L"'%%'", L""},
        {L"%12%", L"'%12%'", L""},
        {L"a%", L"'a%'", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        Text text;
        text.SetText(c.text);
        const std::wstring labels = Describe(text.GetLabels());
        EXPECT_EQ(std::wstring(c.labels), labels) << std::string(labels.begin(), labels.end());
        EXPECT_EQ(std::wstring(c.imageName), text.GetImageName());
    }
}

TEST_F(VideoOverlayFields, ValuesAndTheirForms) {
    struct Case {
        const wchar_t* text;
        std::function<void()> set;
        const wchar_t* shown;
    };
    // The lambdas in the table capture by reference, so address and mac must stay in scope until
    // the loop has run them.
    ZRN_Address address;
    ASSERT_EQ(ZRN_STATUS_OK, address.Parse(L"10.1.2.3"));
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEF};
    // Neighbouring fields join without a separator: a rate of 0.00 followed by month 03 shows as
    // 0.0003. A serial field with nothing to show, as with protocol -1, leaves an empty string and
    // not a placeholder, while an unknown protocol name or an empty device name does get one.
    const Case cases[] = {
        {L"%TILT%", [&] { SetAxis(ZRN_CameraParameters::ZRN_AXIS_TILT, -150); }, L"-1.50"},
        {L"%PAN%", [&] { SetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN, 35999); }, L"359.99"},
        {L"%PAN% %YYYY%/%MM%/%DD% %HH%:%MN%:%SS%", [&] { SetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN, 12345); },
         L"123.45 2014/03/09 07:05:03"},
        {L"%VIDEO_FPS%%MM%", [] {}, L"0.0003"},
        {L"%DATE% %TIME% %DDD% %MMM%", [] {}, L"2014/03/09 07:05:03 Sun Mar"},
        {L"[%BAUD%][%SERIALADDRESS%]", [&] { m_properties->SetSerialProtocol(-1); }, L"[][]"},
        {L"[%SERIALADDRESS%]", [&] { m_properties->SetSerialProtocol(13); }, L"[]"},
        {L"%SERIALPROTOCOL% %SERIALADDRESS% %BAUD%", [&] { m_properties->SetSerialProtocol(14); }, L"Javelin 1 9600"},
        {L"%SERIALPROTOCOL%", [&] { m_properties->SetSerialProtocol(0); }, L"<Unknown>"},
        {L"%SERIALPROTOCOL% %BAUD%", [&] { m_properties->SetSerialProtocol(3); }, L"Pelco-D 2400"},
        {L"%BAUD%",
         [&] {
             m_properties->SetSerialProtocol(3);
             // A rate that was set wins over the protocol's own, which for protocol 3 is 2400.
             m_properties->SetSerialBaudRate(4800);
         },
         L"4800"},
        {L"%NAME%", [&] { m_properties->EditDeviceName(L""); }, L"<Unnamed Device>"},
        {L"%NAME%!", [&] { m_properties->EditDeviceName(L"North gate"); }, L"North gate!"},
        {L"%IPADDRESS% %VIDEOURL%", [&] { m_properties->EditAddress(address); }, L"10.1.2.3 rtsp://10.1.2.3:8554/cvVideo"},
        {L"%VIDEOURL%",
         [&] {
             m_properties->EditAddress(address);
             // 554 is the standard RTSP port, so the URL leaves it out; 8554 has to be written.
             m_properties->SetRtspPort(554);
         },
         L"rtsp://10.1.2.3/cvVideo"},
        {L"%MACADDRESS%", [&] { m_camera->SetMacAddress(ZRN_MacAddress(mac)); }, L"00-1A-2B-3C-4D-EF"},
        {L"%CPULOAD% %DROP_FPS% %DEBUG_FPS%", [] {}, L"0 0.00 Statistics"},
        {L"caf\u00e9 %X%", [] {}, L"caf\u00e9 %X%"},
    };
    ZRN_VideoStatistics::ResetAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        // Serial settings and port start afresh for each case, before its set call. Name, address,
        // axis positions and MAC address carry over from earlier cases, so a case that shows one
        // of these sets it itself. Baud rate 0 lets the protocol's own rate appear.
        m_properties->SetSerialProtocol(-1);
        m_properties->SetSerialBaudRate(0);
        m_properties->SetRtspPort(8554);
        c.set();
        Text text;
        text.SetText(c.text);
        const std::wstring shown = Shown(text);
        EXPECT_EQ(std::wstring(c.shown), shown) << std::string(shown.begin(), shown.end());
    }
    // The drawn form is ASCII: other characters become "?".
    Text text;
    // Without fields there is nothing to fetch, so the text is rendered without an Update. Each
    // character outside ASCII gives one question mark, not one per encoded byte.
    text.SetText(L"caf\u00e9 \u20ac");
    std::string ascii;
    EXPECT_EQ(ZRN_STATUS_OK, text.RenderToAscii(ascii));
    EXPECT_EQ("caf? ?", ascii);
}

// Presets on a camera whose link is held: the names are the camera's own at once, the current
// preset once the link answered the recall.
class VideoOverlayPreset : public CameraFixture {};

TEST_F(VideoOverlayPreset, PresetFieldShowsAndHides) {
    TestCamera& camera = OpenCamera();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetPresetCount(10));
    // The cast to a reference throws if the properties are of another type, which fails the test
    // at this point.
    dynamic_cast<ZRN_DevicePropertiesPlain&>(*camera.GetDeviceProperties()).EditDeviceName(L"Cam");
    // Two texts, because hiding depends on the content: without a preset, a text of nothing but
    // %PRESET% disappears, while one with another field stays and shows the placeholder.
    Text alone;
    alone.SetText(L"%PRESET%");
    Text withName;
    withName.SetText(L"%PRESET% %NAME%");
    auto shown = [&](Text& text) {
        text.Update(&camera, ZRN_TickTimer(), ZRN_Timestamp());
        std::wstring out;
        text.RenderToWide(out);
        return out;
    };
    // A move leaves every preset.
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(ZRN_CameraParameters::ZRN_AXIS_PAN, 2, 10, 100));
    // The move has to be finished before the link is held below, so that the recall is what is
    // left waiting.
    Settle(camera);
    EXPECT_EQ(L"<Not at Preset>", shown(alone));
    EXPECT_FALSE(alone.IsVisible());
    EXPECT_EQ(L"<Not at Preset> Cam", shown(withName));
    EXPECT_TRUE(withName.IsVisible());

    // A recall shows its preset once the camera answered it, not while it waits on the link.
    Block(camera);
    // Both calls succeed while the link is held, since they only hand over the work. The trailing
    // spaces check that the shown name is trimmed.
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetPresetName(4, L"Gate  "));
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(4));
    EXPECT_EQ(L"<Not at Preset>", shown(alone));
    EXPECT_FALSE(alone.IsVisible());
    Unblock(camera);
    // Answered, the recall shows preset 4 under the name the camera holds for it (the name sent,
    // or the one the camera gave back when it was read again after it).
    EXPECT_TRUE(WaitUntil([&] {
        // The name is fetched anew on each try, because the camera may read it again after the
        // recall. An empty name does not count as a match, or an empty text could pass.
        std::wstring name;
        if (camera.GetPresetName(4, name) != ZRN_STATUS_OK) return false;
        while (!name.empty() && name.back() == L' ') name.pop_back();
        return !name.empty() && shown(alone) == name;
    })) << "shown: " << [&] {
        // The framework evaluates this message only on failure, so it shows the text as it was
        // after the wait ran out.
        const std::wstring text = shown(alone);
        return std::string(text.begin(), text.end());
    }();
    EXPECT_TRUE(alone.IsVisible());
}

TEST_F(VideoOverlayFields, RateFieldReportsOnlyChanges) {
    ZRN_Clock::Freeze();
    ZRN_VideoStatistics::ResetAll();
    Text text;
    text.SetText(L"%VIDEO_FPS%");
    // A copy, so that UpdateLabel works on a label held here. It stores the new value in the label
    // and returns whether that differs from the old one.
    std::vector<Text::ZRN_stLabel> labels = text.GetLabels();
    ASSERT_EQ(1u, labels.size());
    Text::ZRN_stLabel& label = labels[0];
    EXPECT_TRUE(text.UpdateLabel(m_camera.get(), ZRN_TickTimer(), m_time, label));  // unset to 0.00
    EXPECT_FALSE(text.UpdateLabel(m_camera.get(), ZRN_TickTimer(), m_time, label));
    // Spreads 8 x 50 = 400 frames over 8 x 2000 = 16000 ticks. The clock moves only here, so the
    // rate cannot change between the two UpdateLabel calls that follow.
    for (int slot = 0; slot < 8; ++slot) {
        for (int frame = 0; frame < 50; ++frame) ZRN_VideoStatistics::CountRenderedFrame();
        ZRN_Clock::AdvanceTick(2000);
    }
    uint32_t rate = 0;
    ZRN_VideoStatistics::GetRenderedFps(rate);
    // With a rate of 0 the label would still read 0.00 and the next call would rightly report no
    // change.
    ASSERT_NE(0u, rate);
    EXPECT_TRUE(text.UpdateLabel(m_camera.get(), ZRN_TickTimer(), m_time, label));
    EXPECT_FALSE(text.UpdateLabel(m_camera.get(), ZRN_TickTimer(), m_time, label));
    ZRN_VideoStatistics::ResetAll();
}

TEST(VideoOverlayFieldBuild, FieldListsBuildTexts) {
    LogCapture log;
    Text text;
    text.SetFields({Text::ZRN_LABEL_NAME, Text::ZRN_LABEL_TIME});
    EXPECT_EQ(L"%NAME% %TIME%", text.GetText());
    text.AppendFields({Text::ZRN_LABEL_PRESET});
    EXPECT_EQ(L"%NAME% %TIME% %PRESET%", text.GetText());
    // Clears the mark left by the calls above, so that the later check speaks only for the
    // rejected ones.
    text.SetModified(false);
    // An id without a row logs ZRN_STATUS_INTERNAL_ERROR and changes nothing.
    text.AppendFields({Text::ZRN_LABEL_PAN, static_cast<Text::ZRN_ePredefinedLabel>(40)});
    text.AppendField(Text::ZRN_LABEL_TEXT);
    text.SetField(static_cast<Text::ZRN_ePredefinedLabel>(-3));
    EXPECT_EQ(L"%NAME% %TIME% %PRESET%", text.GetText());
    EXPECT_FALSE(text.IsModified(false));
    EXPECT_EQ(3u, log.Count(L"ZRN_STATUS_INTERNAL_ERROR"));
    text.SetField(Text::ZRN_LABEL_PAN);
    // SetField replaces the text but keeps the separating space in front of the field, unlike
    // SetFields above.
    EXPECT_EQ(L" %PAN%", text.GetText());
    text.AppendField(Text::ZRN_LABEL_TILT);
    EXPECT_EQ(L" %PAN% %TILT%", text.GetText());
    text.SetImageField(L"logo");
    EXPECT_EQ(L"%IMAGE#logo%", text.GetText());
    // Parsing takes the image name from between the # and the closing percent sign.
    text.ParseText();
    EXPECT_EQ(L"logo", text.GetImageName());
}
