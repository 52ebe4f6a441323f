// Scenes and their elements, drawn on the memory device.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "core/Rect.h"
#include "core/Size.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoScene.h"
#include "scene/VideoSceneDeviceOverlayText.h"
#include "scene/VideoScenePtzIndicator.h"
#include "scene/VideoSceneWindowHost.h"
#include "scene/VideoSceneWindowHostForwarderT.h"
#include "support/LogCapture.h"
#include "video/VideoComponent.h"
#include "video/PixelFormat.h"
#include "video/Surface.h"
#include "video/VideoDeviceFont.h"
#include "video/VideoDeviceMemory.h"

namespace {

using Command = ZRN_VideoDeviceMemory::Command;

// Frames are accepted and dropped, so what a test sees comes from the calls it makes itself.
class Scene : public ZRN_VideoScene {
public:
    ZRN_Status OnFrame(ZRN_VideoComponent*, ZRN_VideoFrame*) override { return ZRN_STATUS_OK; }
};

// A window as the forwarder reaches it.
struct Window {
    // Its own address serves as the native handle, which makes the handle non-null and different
    // for each window.
    void* GetNativeWindow() { return this; }
    // The id is 2 for every window and every start. Tests that fire the timer must therefore pass
    // 2 to OnTimer, as in scene.OnTimer(2, 0).
    void StartTimer(int32_t& id, uint32_t ms) {
        id = 2;
        timer = ms;
        ++starts;
    }
    // A timer value of 0 means that no timer is running; the counters keep growing, so tests can
    // compare them across a step.
    void StopTimer(int32_t) {
        timer = 0;
        ++stops;
    }
    void Invalidate(const ZRN_Rect*) { ++invalidations; }
    uint32_t timer = 0;
    int starts = 0, stops = 0, invalidations = 0;
};

// Copies the matching commands in the order they were recorded. An index into the result is thus a
// position in the drawing order, and the copies outlast a later ClearCommands.
std::vector<Command> OfKind(ZRN_VideoDeviceMemory& device, ZRN_VideoDeviceMemory::ZRN_eCommand kind) {
    std::vector<Command> out;
    for (const Command& c : device.GetCommands())
        if (c.kind == kind) out.push_back(c);
    return out;
}

TEST(VideoScene, StatusNamesCarryTheWholeAddressOfThePipelinesSource) {
    Scene scene;
    ZRN_VideoComponent source(0), decoder(0), other(0);
    // The connection must exist before the names are asked for: decoder gets the name of source
    // because it is fed by it, while the unconnected other gets its own.
    source.ConnectOutput(&decoder);
    std::wstring a, b, c, own;
    scene.GetStatusElementName(&source, a);
    scene.GetStatusElementName(&decoder, b);
    scene.GetStatusElementName(&other, c);
    scene.GetStatusElementName(nullptr, own);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.rfind(L"VideoScene.Status.0x", 0), 0u);
    // The prefix "VideoScene.Status.0x" has 20 characters, and each byte of a pointer adds two hex
    // digits. With 8-byte pointers that is 20 + 16 = 36, so no part of the address is cut off.
    EXPECT_EQ(a.size(), 20u + 2 * sizeof(void*));
    wchar_t expected[64];
    // For a null component the scene puts its own address into the name, in upper-case hex padded
    // with zeros to sixteen digits.
    std::swprintf(expected, 64, L"VideoScene.Status.0x%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&scene)));
    EXPECT_EQ(own, expected);
}

TEST(VideoScene, TimerHidesTheElementArmedLast) {
    Scene scene;
    Window window;
    ZRN_VideoSceneWindowHostForwarderT<Window> host(&window);
    scene.SetHost(&host);
    ZRN_VideoSceneDeviceOverlayText *a = nullptr, *b = nullptr;
    scene.FindOrCreateTextElement(L"a", a);
    scene.FindOrCreateTextElement(L"b", b);
    scene.ShowElementTimed(a, 1000);
    // The scene has one timer for all its elements. Arming b replaces the 1000 ms of a with 2000
    // ms, so the tick below hides b alone and a stays visible with no timeout left.
    scene.ShowElementTimed(b, 2000);
    EXPECT_EQ(window.timer, 2000u);
    scene.OnTimer(2, 0);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    // The tick also stops the window's timer, so a timeout runs once and does not repeat.
    EXPECT_EQ(window.timer, 0u);
    // Zero cancels without hiding.
    scene.ShowElementTimed(a, 500);
    scene.ShowElementTimed(a, 0);
    scene.OnTimer(2, 0);
    EXPECT_TRUE(a->IsVisible());
    // A new host stops the old one's timer and hides what it armed.
    scene.ShowElementTimed(a, 700);
    Window second;
    ZRN_VideoSceneWindowHostForwarderT<Window> secondHost(&second);
    // Earlier steps have already stopped this window's timer, so the check compares with the count
    // just before the host changes.
    const int stops = window.stops;
    scene.SetHost(&secondHost);
    EXPECT_EQ(window.stops, stops + 1);
    EXPECT_FALSE(a->IsVisible());
    scene.OnTimer(2, 0);  // nothing armed any more
    EXPECT_GT(window.invalidations, 0);
    // Locals are destroyed in reverse order, so secondHost and second go before scene. Detaching
    // here means the scene holds no host that is already gone when its own destructor runs.
    scene.ClearHost();
}

TEST(VideoScene, WithoutHostTimersAndRepaintsAreSkipped) {
    Scene scene;
    ZRN_VideoSceneDeviceOverlayText* a = nullptr;
    ASSERT_EQ(scene.FindOrCreateTextElement(L"a", a), ZRN_STATUS_OK);
    // Success here means only that the element is shown. With no host there is nothing to run the
    // timeout, so the tick that follows finds nothing to hide.
    EXPECT_EQ(scene.ShowElementTimed(a, 100), ZRN_STATUS_OK);
    scene.OnTimer(1, 0);
    EXPECT_TRUE(a->IsVisible());
    scene.Invalidate(nullptr);
}

TEST(VideoScene, RemovingAndDeletingTextElements) {
    LogCapture log;
    Scene scene;
    ZRN_VideoComponent component(0);
    ZRN_VideoSceneDeviceOverlayText *fps = nullptr, *status = nullptr, *keep = nullptr, *s2 = nullptr, *s3 = nullptr;
    ASSERT_EQ(scene.CreateStatusElement(&component, status), ZRN_STATUS_OK);
    scene.FindOrCreateTextElement(L"VideoScene.FPS", fps);
    scene.FindOrCreateTextElement(L"s2", s2);
    scene.FindOrCreateTextElement(L"s3", s3);
    s2->SetStatus(true);
    s3->SetStatus(true);
    scene.FindOrCreateTextElement(L"keep", keep);
    // An element made by CreateStatusElement cannot be removed through its component. The refusal
    // leaves the caller's pointer as it was, whereas a successful removal sets it to null.
    EXPECT_EQ(scene.RemoveTextElement(&component, status), ZRN_STATUS_INVALID_CALL);
    EXPECT_NE(status, nullptr);
    // RemoveTextElement nulls the pointer passed to it, so a copy of the address is kept to ask
    // for the same element twice. After the removal that copy must not be dereferenced; it only
    // shows that an unknown address is refused.
    ZRN_VideoSceneDeviceOverlayText* stranger = fps;
    ASSERT_EQ(scene.RemoveTextElement(nullptr, fps), ZRN_STATUS_OK);
    EXPECT_EQ(fps, nullptr);
    EXPECT_EQ(scene.RemoveTextElement(nullptr, stranger), ZRN_STATUS_INVALID_PARAMETER);
    // Five elements were created and fps was removed, which leaves status, s2, s3 and keep.
    ASSERT_EQ(scene.GetTextElementCount(), 4u);
    // Three status elements, two of them in a row, go; the others stay in their order.
    ASSERT_EQ(scene.DeleteMarkedElements(), ZRN_STATUS_OK);
    ASSERT_EQ(scene.GetTextElementCount(), 1u);
    EXPECT_EQ(scene.GetTextElement(0), keep);
    // Each of the two refusals above writes one log line with its status name, and the successful
    // calls add no further lines with these names.
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at"), 1u);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at"), 1u);
}

TEST(VideoSceneElement, SelectionFrameBandsKeepTheirWidthOnScreen) {
    struct Case {
        int32_t opacity;
        bool blend;
    } cases[] = {{255, false}, {96, true}};
    for (const Case& c : cases) {
        ZRN_VideoDeviceMemory device(100, 100, 100, 100);
        Scene element;
        element.SetDisplayFormat(ZRN_Size(10000, 5625), ZRN_VideoFormatInfo(), nullptr);
        // The frame lies outside the rectangle, 55 units to the left and right and 31 above and
        // below: 1000 - 55 = 945 and 2000 - 31 = 1969. The two margins stand in the ratio of the
        // display format, 55 * 5625 / 10000 = 30.9, rounded to 31.
        element.SetRect(ZRN_Rect(1000, 2000, 3000, 4000));
        ZRN_VideoRenderContext context(&device, c.opacity);
        ASSERT_EQ(element.DrawFrame(context), ZRN_STATUS_OK);
        const auto triangles = OfKind(device, ZRN_VideoDeviceMemory::ZRN_CMD_TRIANGLE);
        // Four bands of two triangles each. A band is split along the line from its first outer
        // corner to its second inner one, so triangles 0 and 1 share (945, 1969) and (3000, 2000).
        ASSERT_EQ(triangles.size(), 8u);
        // Top band: outer (945, 1969) (3055, 1969), inner (3000, 2000) (1000, 2000).
        EXPECT_EQ(triangles[0].values, (std::vector<double>{945, 1969, 3055, 1969, 3000, 2000}));
        EXPECT_EQ(triangles[1].values, (std::vector<double>{945, 1969, 3000, 2000, 1000, 2000}));
        // Left band closes at the first outer corner.
        EXPECT_EQ(triangles[6].values, (std::vector<double>{945, 4031, 945, 1969, 1000, 2000}));
        EXPECT_EQ(triangles[0].color, ZRN_Color(0xFFu, 0u, 0u, uint32_t(c.opacity)));
        // Opacity 96 needs blending and records two changes of the blend state; at 255 the state
        // is not touched.
        EXPECT_EQ(OfKind(device, ZRN_VideoDeviceMemory::ZRN_CMD_ALPHA_BLEND).size(), c.blend ? 2u : 0u);
    }
}

TEST(VideoSceneDeviceOverlayText, ScalesFromTheReferenceViewAndMeasuresOnce) {
    ZRN_VideoDeviceMemory device(1440, 960, 1440, 960);
    Scene scene;
    scene.SetDevice(&device);
    scene.SetDisplayFormat(ZRN_Size(10000, 7500), ZRN_VideoFormatInfo(), nullptr);
    scene.SetViewRect(ZRN_Rect(0, 0, 1440, 960));
    ZRN_VideoSceneDeviceOverlayText* text = nullptr;
    ASSERT_EQ(scene.FindOrCreateTextElement(L"status", text), ZRN_STATUS_OK);
    text->SetFontHeight(22);
    text->SetRect(ZRN_Rect(100, 100, 200, 200));
    text->SetText(L"H.264 1920x1080");
    text->SetColor(ZRN_Color(ZRN_Color::ZRN_COLOR_RED, 192));
    text->Layout();
    ZRN_VideoRenderContext context(&device, 255);
    ASSERT_EQ(scene.RenderVisibleElements(context), ZRN_STATUS_OK);
    ASSERT_EQ(scene.RenderVisibleElements(context), ZRN_STATUS_OK);
    const auto texts = OfKind(device, ZRN_VideoDeviceMemory::ZRN_CMD_TEXT);
    // Two draws of the text, each with its twelve shadow copies; measured once, before the first.
    ASSERT_EQ(texts.size(), 26u);
    // The shadows are drawn first so that the text lies on top of them. Entries 0 to 11 are the
    // shadows of the first draw and entry 12 is its text.
    const Command& drawn = texts[12];
    EXPECT_EQ(drawn.text, L"H.264 1920x1080");
    EXPECT_EQ(drawn.values, (std::vector<double>{2.0, 2.0}));
    EXPECT_EQ(drawn.flags, 0x83u);
    EXPECT_EQ(drawn.color, ZRN_Color(ZRN_Color::ZRN_COLOR_RED, 192));
    // The element's rectangle in view pixels (14, 13), measured by the device: 15 characters of 11.
    EXPECT_EQ(drawn.rect, ZRN_Rect(14, 13, 14 + 15 * 11, 13 + 22));
    EXPECT_EQ(texts[0].color, ZRN_Color(0u, 0u, 0u, 32u));  // shadow alpha (192 / 3) / 2
    EXPECT_EQ(device.GetFontCount(), 1u);
    // The device goes: its fonts go with it, and come back with the next device.
    scene.ReleaseDevice();
    EXPECT_EQ(device.GetFontCount(), 0u);
    EXPECT_EQ(scene.GetDevice(), nullptr);
    scene.SetDevice(&device);
    scene.RenderVisibleElements(context);
    EXPECT_EQ(device.GetFontCount(), 1u);
    text->SetVisible(false);
    // Commands of the earlier draws would still be recorded, so they are cleared to let the empty
    // list prove that a hidden element draws no text.
    device.ClearCommands();
    scene.RenderVisibleElements(context);
    EXPECT_TRUE(OfKind(device, ZRN_VideoDeviceMemory::ZRN_CMD_TEXT).empty());
}

TEST(VideoScenePtzIndicator, CrossThroughTheMiddleInBackBufferPixels) {
    ZRN_VideoDeviceMemory device(1920, 1080, 960, 540);
    ZRN_VideoScenePtzIndicator cross;
    cross.SetViewRect(ZRN_Rect(0, 0, 640, 360));
    cross.Layout();
    ZRN_VideoRenderContext context(&device, 255);
    cross.Render(context);
    const auto lines = OfKind(device, ZRN_VideoDeviceMemory::ZRN_CMD_LINE);
    ASSERT_EQ(lines.size(), 2u);
    // The back buffer is twice the target on each side, 1920 / 960 and 1080 / 540, so the 640 x
    // 360 view covers 1280 x 720 back buffer pixels. The cross runs through the middle of that
    // area, at y = 360 and x = 640.
    EXPECT_EQ(lines[0].values, (std::vector<double>{0, 360, 1280, 360, 2.0}));
    EXPECT_EQ(lines[1].values, (std::vector<double>{640, 0, 640, 720, 2.0}));
    EXPECT_EQ(lines[0].color, ZRN_Color(0x6000FC7Cu));
}

TEST(VideoDeviceMemory, TextShadowsMeasuringAndFonts) {
    LogCapture log;
    ZRN_VideoDeviceMemory device(100, 100, 100, 100), other(100, 100, 100, 100);
    ZRN_VideoDeviceFont *font = nullptr, *foreign = nullptr;
    ASSERT_EQ(device.CreateFont(std::wstring(40, L'x'), -20, font), ZRN_STATUS_OK);
    ASSERT_EQ(other.CreateFont(L"Arial", -20, foreign), ZRN_STATUS_OK);
    ZRN_Rect rect(10, 10, 20, 20);
    // A font can be used only with the device that created it, even when the two devices are
    // alike.
    EXPECT_EQ(device.DrawText(L"abc", rect, foreign, ZRN_Color(0xFFFFFFFFu), 1, 1, 0x83), ZRN_STATUS_INVALID_PARAMETER);
    struct Case {
        uint32_t alpha;
        uint32_t shadowAlpha;
    } cases[] = {{255, 42}, {5, 0}};
    for (const Case& c : cases) {
        device.ClearCommands();
        ASSERT_EQ(device.DrawText(L"abc", rect, font, ZRN_Color(0u, 0u, 0u, c.alpha), 1, 1, 0x83), ZRN_STATUS_OK);
        const auto texts = OfKind(device, ZRN_VideoDeviceMemory::ZRN_CMD_TEXT);
        ASSERT_EQ(texts.size(), 13u);
        // The alpha is divided by 3 and then by 2 in whole numbers: 255 gives 85 and then 42,
        // while 5 gives 1 and then 0. Shadows of alpha 0 are still recorded, so the count stays at
        // 13.
        EXPECT_EQ(texts[0].color.GetAlpha(), c.shadowAlpha);
        // Offsets are cut, not rounded: 10 + 2.6 becomes 12 and 10 + 1.5 becomes 11.
        EXPECT_EQ(texts[11].rect, ZRN_Rect(12, 11, 22, 21));  // distance 3 at 330 degrees: (2.6, 1.5)
    }
    device.ClearCommands();
    ZRN_Rect measured(5, 6, 0, 0);
    // With 0xC3 in place of 0x83 the call only measures. It keeps the top left corner and sets the
    // size from the longest line, 4 characters of 10, and from 2 lines of 20, and it records no
    // command.
    ASSERT_EQ(device.DrawText(L"ab\nabcd", measured, font, ZRN_Color(0xFFFFFFFFu), 1, 1, 0xC3), ZRN_STATUS_OK);
    EXPECT_EQ(measured, ZRN_Rect(5, 6, 5 + 4 * 10, 6 + 2 * 20));
    EXPECT_TRUE(device.GetCommands().empty());
    EXPECT_EQ(device.DestroyFont(font), ZRN_STATUS_OK);
    // DestroyFont takes the font off the device's list but leaves the object to the caller. The
    // second call is refused because the font is no longer listed, and the delete below is still
    // needed.
    EXPECT_EQ(device.DestroyFont(font), ZRN_STATUS_INVALID_PARAMETER);
    delete font;
    // This font was never passed to DestroyFont; deleting it takes it off its device's list, so it
    // has to happen while that device still exists.
    delete foreign;
    EXPECT_EQ(other.GetFontCount(), 0u);
}

TEST(VideoDeviceMemory, TargetViewportAndClears) {
    ZRN_VideoDeviceMemory device(1920, 1080, 800, 600);
    ZRN_VideoViewport vp;
    // A width and height of zero select the whole back buffer, 1920 x 1080, and not the 800 x 600
    // target.
    device.SetViewport(0, 0, 0, 0, 0.0f, 1.0f);
    device.GetViewport(vp);
    EXPECT_EQ(vp.m_width, 1920u);
    EXPECT_EQ(vp.m_height, 1080u);
    device.Clear(true, 0xFF102030u, 1.0f);  // the device's word: alpha, red, green, blue
    EXPECT_EQ(device.GetPixel(5, 5), ZRN_Color(0x10u, 0x20u, 0x30u, 0xFFu));
    ZRN_Rect r(10, 10, 20, 20);
    device.ColorFill(ZRN_Color(ZRN_Color::ZRN_COLOR_YELLOW), &r);
    EXPECT_EQ(device.GetPixel(10, 10), ZRN_Color(ZRN_Color::ZRN_COLOR_YELLOW));
    // The right and bottom edges are outside the fill: (10, 10) is painted, (20, 20) keeps the
    // colour of the clear.
    EXPECT_EQ(device.GetPixel(20, 20), ZRN_Color(0x10u, 0x20u, 0x30u, 0xFFu));
    ASSERT_EQ(device.Resize(2000, 500), ZRN_STATUS_OK);
    // The back buffer only grows, each side on its own: 2000 exceeds 1920 and is taken, 500 is
    // below 1080 and is not. The target takes the new size exactly.
    EXPECT_EQ(device.GetBackBufferSize(), ZRN_Size(2000, 1080));
    EXPECT_EQ(device.GetTargetSize(), ZRN_Size(2000, 500));
    EXPECT_EQ(device.TestTextureFormat(ZRN_PF_NV12), ZRN_STATUS_VIDEO_INVALID_FORMAT);
    EXPECT_EQ(device.TestSurfaceStretchFormat(ZRN_PF_NV12), ZRN_STATUS_OK);
    ZRN_VideoDeviceVertex red(0, 0, ZRN_Color(ZRN_Color::ZRN_COLOR_RED)), blue(9, 9, ZRN_Color(ZRN_Color::ZRN_COLOR_BLUE));
    device.DrawLine(red, blue, 1.0);
    // A line has one colour, that of its first vertex.
    EXPECT_EQ(OfKind(device, ZRN_VideoDeviceMemory::ZRN_CMD_LINE)[0].color, ZRN_Color(ZRN_Color::ZRN_COLOR_RED));
}

TEST(VideoDeviceMemory, StretchesPicturesOfEveryVideoTypeOntoTheTarget) {
    const int32_t types[] = {ZRN_PF_YUV420P, ZRN_PF_NV12, ZRN_PF_ARGB_8888, ZRN_PF_ABGR_8888, ZRN_PF_BGR_888, ZRN_PF_RGB_565};
    for (int32_t type : types) {
        ZRN_VideoDeviceMemory device(64, 64, 64, 64);
        ZRN_Surface* surface = nullptr;
        ASSERT_EQ(device.CreateOffscreenSurface(8, 8, type, true, surface), ZRN_STATUS_OK);
        ZRN_Rect left(0, 0, 4, 8);
        // Planar pictures fill whole: paint white over the left half only for packed ones.
        device.ColorFill(surface, ZRN_Color(0xFFFFFFFFu), type == ZRN_PF_YUV420P || type == ZRN_PF_NV12 ? nullptr : &left);
        // Zeros for both rectangles mean the whole surface onto the whole target. The 8 columns
        // are stretched to 64, so the white columns 0 to 3 cover target columns 0 to 31.
        ASSERT_EQ(device.StretchSurface(surface, 0, 0, 0, 0, 0, 0, 0, 0), ZRN_STATUS_OK);
        const ZRN_Color white = device.GetPixel(0, 0), corner = device.GetPixel(63, 63);
        // The bounds leave some room because conversion between formats may not give back exactly
        // 255 or 0.
        EXPECT_GE(white.GetRed(), 250u) << type;
        EXPECT_GE(white.GetBlue(), 250u) << type;
        if (type != ZRN_PF_YUV420P && type != ZRN_PF_NV12) {
            EXPECT_LE(corner.GetGreen(), 2u) << type;
        }
        delete surface;
    }
}

TEST(VideoDeviceMemory, ResourceImagesAreCheckedBeforeUse) {
    LogCapture log;
    ZRN_VideoDeviceMemory device(16, 16, 16, 16);
    // A 2 x 2 bottom-up 24-bit bitmap: blue, red / white, black (rows padded to 8 bytes).
    std::vector<uint8_t> bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                                24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Bytes are in the order blue, green, red, and the bottom row comes first. The leading 255, 0,
    // 0 is therefore blue and is read back at (0, 1). With the 54 header bytes the file has the 70
    // bytes its header states.
    const uint8_t pixels[] = {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
    bmp.insert(bmp.end(), pixels, pixels + sizeof pixels);
    ZRN_Surface* surface = nullptr;
    // Zero width and height take the size from the bitmap. Opaque black is the colour key, so the
    // black pixel comes out as fully transparent zero.
    ASSERT_EQ(device.CreateResourceSurface(bmp.data(), bmp.size(), 0, 0, ZRN_Color(0u, 0u, 0u, 255u), surface), ZRN_STATUS_OK);
    uint8_t* bits = nullptr;
    ZRN_VideoFormatInfo f;
    ASSERT_EQ(surface->Lock(bits, f), ZRN_STATUS_OK);
    EXPECT_EQ(f.m_width, 2);
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(bits, f, 0, 0), ZRN_Color(255u, 255u, 255u, 255u));
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(bits, f, 1, 0), ZRN_Color(0u));  // the colour key
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(bits, f, 0, 1), ZRN_Color(0u, 0u, 255u, 255u));
    EXPECT_EQ(ZRN_VideoDeviceMemory::ReadPixel(bits, f, 1, 1), ZRN_Color(255u, 0u, 0u, 255u));
    surface->Unlock(bits);
    delete surface;
    // Cut short, or claiming more than it holds: refused, nothing read past the data.
    std::vector<uint8_t> shortFile(bmp.begin(), bmp.end() - 4);
    // The width is stored low byte first at offset 18, so 0xFF, 0x3F reads as 0x3FFF. One such row
    // needs 16383 * 3 bytes, padded to 49152, while the data holds 16 bytes of pixels.
    std::vector<uint8_t> huge = bmp;
    huge[18] = 0xFF;
    huge[19] = 0x3F;  // 16383 pixels wide
    std::vector<uint8_t> notBmp = bmp;
    notBmp[0] = 'X';
    for (const auto* bad : {&shortFile, &huge, &notBmp}) {
        EXPECT_EQ(device.CreateResourceSurface(bad->data(), bad->size(), 0, 0, ZRN_Color(), surface),
                  ZRN_STATUS_FILE_INVALID_FORMAT);
        // On the first pass surface still holds the address deleted above, so null here shows that
        // a failed call clears the pointer.
        EXPECT_EQ(surface, nullptr);
    }
}

TEST(Geometry, ScalingRoundsHalfAwayFromZero) {
    ZRN_Rect r(1, -1, 3, -3);
    r.Scale(1.5, 2.5);
    // Each product ends in one half: 1.5, -2.5, 4.5 and -7.5 become 2, -3, 5 and -8. Rounding
    // halves to even would give -2 and 4 for the middle two.
    EXPECT_EQ(r, ZRN_Rect(2, -3, 5, -8));
    ZRN_Size s(-3, 5);
    s.Scale(0.5, 0.5);
    EXPECT_EQ(s, ZRN_Size(-2, 3));
}

}  // namespace
