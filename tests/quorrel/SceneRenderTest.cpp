// Drawing the single-channel scene: overlay opacity by mode, the frame-rate line and the local
// time the overlays show.
#include <cstdio>
#include <cwctype>
#include "QuorrelSceneFixture.h"
#include "core/Clock.h"
#include "core/Timestamp.h"
#include "camera/ITextOverlays.h"
#include "properties/DevicePropertiesTimeZones.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneDeviceOverlayText.h"
#include "video/VideoDeviceMemory.h"

namespace {

// A memory device that notes the texture factor's alpha in force at each drawn texture.
class OpacityDevice : public ZRN_VideoDeviceMemory {
public:
    // The device draws into memory at a fixed 1000 by 667, so the test needs no window or graphics
    // display.
    OpacityDevice() : ZRN_VideoDeviceMemory(1000, 667, 1000, 667) {}
    // Keeps only the alpha and does not pass the factor on to the memory device; the next
    // DrawTexture reads it from m_factor.
    ZRN_Status SetTextureFactor(const ZRN_Color& color) override {
        m_factor = color.GetAlpha();
        return ZRN_STATUS_OK;
    }
    // Notes the factor and the texture at the same index of both lists, then lets the memory
    // device draw. The indexes match only while both lists are cleared together, and the tests
    // here clear just the one they read.
    ZRN_Status DrawTexture(ZRN_Texture* texture, float x, float y, float width, float height) override {
        m_drawn.push_back(m_factor);
        m_textures.push_back(texture);
        return ZRN_VideoDeviceMemory::DrawTexture(texture, x, y, width, height);
    }
    uint32_t m_factor = 255;
    std::vector<uint32_t> m_drawn;
    std::vector<ZRN_Texture*> m_textures;
};

class VideoSceneRenderGui : public SceneFixture {
protected:
    // The scene lets go of the device before the base fixture takes the scene down, while m_device
    // still exists. The pointer is tested because TearDown also runs after a failed SetUp. The
    // clock is reset because tests here freeze it or set the wall time, which must not carry over
    // into a later test.
    void TearDown() override {
        if (m_scenePtr) Scene().ReleaseDevice();
        SceneFixture::TearDown();
        ZRN_Clock::Reset();
    }
    OpacityDevice m_device;
};

// sscanf must return exactly 7: six whole numbers and the QC value. Another character at the end
// would fill tail and make it 8. %2d reads at most two digits, so "S 125.0" fails where the dot is
// expected. A blank in the format matches any run of blanks, even none, so the two spaces before
// QC need the separate search.
bool IsRatesLine(const std::wstring& text) {
    int s1, s2, d1, d2, r1, r2;
    float qc;
    char tail = 0;
    const std::string narrow(text.begin(), text.end());
    return std::sscanf(narrow.c_str(), "S %2d.%2d / D %2d.%2d / R %2d.%2d FPS  QC %f%c", &s1, &s2, &d1, &d2, &r1, &r2,
                       &qc, &tail) == 7 &&
           narrow.find("FPS  QC ") != std::string::npos;
}

}  // namespace

TEST_F(VideoSceneRenderGui, OverlaysAreDimmedOutsideEditMode) {
    ASSERT_EQ(ZRN_STATUS_OK, Scene().SetDevice(&m_device));
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit);
        Scene().SetEditMode(edit);
        // Without this the second pass would also count the four draws of the first.
        m_device.m_drawn.clear();
        ZRN_VideoRenderContext context(&m_device, 255);
        ASSERT_EQ(ZRN_STATUS_OK, Scene().Render(context));
        EXPECT_EQ(255, context.m_opacity);  // restored for the status texts
        // Has to come before the loop, which would pass without a single check if nothing had been
        // drawn.
        ASSERT_EQ(4u, m_device.m_drawn.size());
        for (uint32_t alpha : m_device.m_drawn) EXPECT_EQ(edit ? 255u : 96u, alpha);
    }
}

TEST_F(VideoSceneRenderGui, FrameRateLineChangesAtMostEveryTwoSeconds) {
    // From here the tick count moves only through AdvanceTick, so the intervals measured below do
    // not depend on the speed of the machine.
    ZRN_Clock::Freeze();
    ASSERT_EQ(ZRN_STATUS_OK, Scene().SetDevice(&m_device));
    Scene().SetShowStatistics(true);
    ZRN_VideoSceneDeviceOverlayText* line = Scene().GetFrameRateText();
    ASSERT_NE(nullptr, line);
    EXPECT_TRUE(line->IsVisible());
    EXPECT_EQ(L"Updating...", line->GetText());
    EXPECT_EQ(ZRN_Color(0xC0FFF8F8u), line->GetColor());

    std::wstring last = line->GetText();
    uint32_t lastChange = ZRN_Clock::GetTickCount();
    int changes = 0;
    for (int frame = 0; frame < 200; ++frame) {  // 8 s of frames every 40 ms
        ZRN_Clock::AdvanceTick(40);
        Scene().OnFrame(nullptr, nullptr);
        const std::wstring now = line->GetText();
        // Compares texts, so an update that gives the same rates again is not seen as a change. In
        // steps of 40 ms, more than 2000 ms means at least 51 frames or 2040 ms; the first change
        // may come from 1920 ms on.
        if (now != last) {
            // The statistics timer started with the scene, a moment before the clock stood still.
            EXPECT_GT(ZRN_Clock::GetTickCount() - lastChange, changes == 0 ? 1900u : 2000u);
            EXPECT_TRUE(IsRatesLine(now)) << std::string(now.begin(), now.end());
            last = now;
            lastChange = ZRN_Clock::GetTickCount();
            ++changes;
        }
        // The last frame checked is number 44, at 45 * 40 = 1800 ms, which leaves 200 ms for the
        // timer's head start.
        if (frame < 45) {
            EXPECT_EQ(L"Updating...", now);  // nothing before two seconds have passed
        }
    }
    // The interval is checked only when the text changes, so a line stuck at its first text would
    // pass without this. More than one change cannot be asked for, as steady rates may repeat the
    // same text.
    EXPECT_GE(changes, 1);
    Scene().SetShowStatistics(false);
    EXPECT_FALSE(line->IsVisible());
}

TEST_F(VideoSceneRenderGui, OverlayTimeIsTheCamerasZoneOrThePcs) {
    auto* properties = dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties());
    ZRN_DevicePropertiesTimeZones* zones = properties->GetTimeZones();
    ASSERT_NE(nullptr, zones);
    ZRN_Clock::SetWallClock(1700000000);  // 2023-11-14 22:13:20 UTC

    zones->SetTimeZone(ZRN_TimeZone());  // not valid: the PC's local time
    ZRN_Timestamp shown, pc;
    Scene().GetLocalTime(shown);
    // Read from the same set wall clock, so the expected hour and day follow whatever zone the
    // machine is in.
    pc.SetLocalNow();
    EXPECT_EQ(pc.m_hour, shown.m_hour);
    EXPECT_EQ(pc.m_day, shown.m_day);

    // The zone's value is the minutes to add to local time to reach UTC, so -600 is ahead of UTC:
    // 22:13 plus ten hours is 08:13 on the 15th.
    zones->SetTimeZone(PlainZone(-600));  // ten hours east of UTC
    // Without automatic daylight saving no extra hour can shift the expected 8.
    zones->SetAutoDst(false);
    ASSERT_TRUE(zones->GetTimeZone().IsValid());
    Scene().GetLocalTime(shown);
    EXPECT_EQ(8, shown.m_hour);
    EXPECT_EQ(15, shown.m_day);
}

// The objects decide whether they show: one that times out after a second, one that blinks every
// half second, a preset field while no preset is current, a text hidden through the device side,
// and a plain text, drawn at 0, 0.6 and 1.2 seconds.
TEST_F(VideoSceneRenderGui, AnOverlayShowsOnlyWhileItsObjectIsVisible) {
    // The position in this list is the element index used below: 3 is the text hidden through the
    // device, and drawn() returns these same numbers.
    const std::string objects[] = {
        "<object><x>0</x><y>0</y><width>1000</width><height>500</height><displaytimeout>1000</displaytimeout>"
        "</object><fontindex>0</fontindex><string>Times out</string>",
        "<object><x>0</x><y>1000</y><width>1000</width><height>500</height><showintervalms>500</showintervalms>"
        "<hideintervalms>500</hideintervalms></object><fontindex>0</fontindex><string>Blinks</string>",
        "<object><x>0</x><y>2000</y><width>1000</width><height>500</height></object><fontindex>0</fontindex>"
        "<string>%PRESET%</string>",
        "<object><x>0</x><y>3000</y><width>1000</width><height>500</height></object><fontindex>0</fontindex>"
        "<string>Hidden</string>",
        "<object><x>0</x><y>4000</y><width>1000</width><height>500</height></object><fontindex>0</fontindex>"
        "<string>Plain</string>",
    };
    std::string document = "<?xml version=\"1.0\"?><overlay id=\"VideoOverlay_0\" name=\"Video Overlay 1\">";
    for (const std::string& object : objects) document += "<text>" + object + "</text>";
    document += "</overlay>";
    // Stopped before the objects are read, so their timeout and blinking are measured at exactly
    // 0, 600 and 1200 ms.
    ZRN_Clock::Freeze();
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenVideoOverlay>(*m_group, document));
    ASSERT_EQ(ZRN_STATUS_OK, Scene().SetCamera(m_camera.get()));
    ASSERT_EQ(5u, Scene().GetOverlayElementCount());
    ASSERT_EQ(ZRN_STATUS_OK, Scene().SetDevice(&m_device));
    Scene().SetEditMode(false);
    ZRN_ITextOverlays* overlays = m_camera->GetDeviceProperties()->GetTextOverlays();
    ASSERT_NE(nullptr, overlays);
    overlays->SetTextShown(static_cast<ZRN_VideoOverlayObjectText*>(Element(3)->GetObject()), false);

    // Renders once and returns the indexes of the elements whose texture was among those drawn. An
    // element without a texture counts as not shown.
    auto drawn = [&] {
        m_device.m_textures.clear();
        ZRN_VideoRenderContext context(&m_device, 255);
        EXPECT_EQ(ZRN_STATUS_OK, Scene().Render(context));
        std::vector<size_t> shown;
        for (size_t i = 0; i < Scene().GetOverlayElementCount(); ++i) {
            ZRN_Texture* texture = Element(i)->GetTexture();
            if (texture && std::find(m_device.m_textures.begin(), m_device.m_textures.end(), texture) !=
                               m_device.m_textures.end())
                shown.push_back(i);
        }
        return shown;
    };
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<size_t>{0, 1, 4}), drawn());
    ZRN_Clock::AdvanceTick(600);
    // At 600 ms the first text is still within its 1000 ms, while the blinking one is in its
    // hidden half, from 500 to 1000 ms.
    EXPECT_EQ((std::vector<size_t>{0, 4}), drawn());
    ZRN_Clock::AdvanceTick(600);
    // At 1200 ms the first text has timed out. The blinking one is 200 ms into its second period
    // of 1000 ms and shows again.
    EXPECT_EQ((std::vector<size_t>{1, 4}), drawn());
}
