/*
 * Checks the state of overlay objects without drawing them: visibility over time, native
 * resolution, change flags, colour keys, transparency class and copies. An object gets its state
 * from a small XML document passed to ReadDocument or from setters; the tests then look at the
 * getters and at the XML written back. Where time matters, the tick clock is frozen and the test
 * has to move it before it calls Update. The helpers in the unnamed namespace build documents,
 * collect the written text and take snapshots of the three change flags.
 */
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "OverlayTestSupport.h"
#include "core/Clock.h"
#include "core/Timestamp.h"
#include "overlay/Bitmap.h"
#include "overlay/VideoOverlayObjectImage.h"
#include "overlay/VideoOverlayObjectText.h"
#include "overlay/VideoOverlayObjectTextPan.h"
#include "support/LogCapture.h"

using namespace overlay_test;

namespace {

using Object = ZRN_VideoOverlayObject;
using Text = ZRN_VideoOverlayObjectText;

// The tick clock frozen for the life of the object.
class FrozenClock {
public:
    // Freezing in the constructor and resetting in the destructor gives the clock back even when a
    // failed ASSERT leaves the test early.
    FrozenClock() { ZRN_Clock::Freeze(); }
    ~FrozenClock() { ZRN_Clock::Reset(); }
};

// The first argument lands inside the nested "object" element, the second beside it as direct
// children of "text".
std::string TextDocument(const std::string& objectChildren, const std::string& textChildren = "") {
    return "<text><object>" + objectChildren + "</object>" + textChildren + "</text>";
}

struct Flags {
    // The order counts: FlagsOf and the expectations fill this aggregate by position, as modified,
    // dirty, redraw.
    bool modified, dirty, redraw;
    bool operator==(const Flags& o) const { return modified == o.modified && dirty == o.dirty && redraw == o.redraw; }
};

// The object's element written as a document of its own.
std::string Written(Object& object) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. After a
    // failure the caller still gets whatever text was written.
    EXPECT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML), ZRN_STATUS_OK);
    EXPECT_EQ(object.Write(writer), ZRN_STATUS_OK);
    EXPECT_EQ(writer.End(), ZRN_STATUS_OK);
    return BufferText(buffer);
}

Flags FlagsOf(const Object& object) {
    // The cast drops const so that the three queries can be made through a const reference.
    Object& o = const_cast<Object&>(object);
    return {o.IsModified(false), o.IsDirty(), o.IsRedrawPending()};
}

}  // namespace

// Each row lists updates in time order on one object. The blinking row shows for 200 ms and hides
// for 100: visible at 0, hidden at 200, visible again at 300 and hidden at 300 + 200 = 500.
TEST(VideoOverlayObject, ShowAndHidePhasesFollowTheTickClock) {
    FrozenClock frozen;
    struct Case {
        const char* name;
        std::string children;
        std::vector<std::pair<uint32_t, bool>> steps;  // ms after the start, visible after that update
    };
    // The limits belong to the next phase: with a timeout of 500 the text is visible at 499 and
    // hidden at 500. A show interval of 0 lasts until the next update, so two updates at the same
    // tick 300 first show the text and then hide it.
    const Case cases[] = {
        {"displaytimeout 0 never hides", "<displaytimeout>0</displaytimeout>", {{0, true}, {100000, true}}},
        {"displaytimeout shows once", "<displaytimeout>500</displaytimeout>", {{0, true}, {499, true}, {500, false}, {99999, false}}},
        {"showintervalms 0 hides at the next update",
         "<showintervalms>0</showintervalms><hideintervalms>300</hideintervalms>",
         {{0, false}, {299, false}, {300, true}, {300, false}}},
        {"both intervals blink",
         "<showintervalms>200</showintervalms><hideintervalms>100</hideintervalms>",
         {{0, true}, {200, false}, {300, true}, {500, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text text;
        ASSERT_EQ(ReadDocument(text, TextDocument(c.children)), ZRN_STATUS_OK);
        // Steps are offsets from this tick. The clock is frozen, so no time passes between reading
        // the document and the first update.
        const uint32_t start = ZRN_Clock::GetTickCount();
        for (const auto& [at, visible] : c.steps) {
            ZRN_Clock::SetTickCount(start + at);
            text.Update(nullptr, ZRN_TickTimer(), ZRN_Timestamp());
            EXPECT_EQ(visible, text.IsVisible()) << "at " << at;
        }
    }
}

// The ratio is height over width in ten-thousandths, rounded: 480 / 720 gives 6667 and 240 / 704
// gives 3409. Zero sizes, type 0 and unknown types fall back to 720 x 480. Type 6 is the
// exception, with 3334 where the division would give 3409.
TEST(VideoOverlayObject, NativeResolutions) {
    struct Case {
        const char* name;
        std::function<void(Object&)> set;
        int32_t width, height, ratio;
    };
    const Case cases[] = {
        {"element without nativeresolution", [](Object& o) { ASSERT_EQ(ReadDocument(o, TextDocument("")), ZRN_STATUS_OK); }, 720, 480, 6667},
        {"read 1920,1080", [](Object& o) { ASSERT_EQ(ReadDocument(o, TextDocument("<nativeresolution>1920,1080</nativeresolution>")), ZRN_STATUS_OK); }, 1920, 1080, 5625},
        {"704 x 240 computed", [](Object& o) { o.SetNativeResolution(704, 240); }, 704, 240, 3409},
        {"zero width", [](Object& o) { o.SetNativeResolution(0, 480); }, 720, 480, 6667},
        {"type 1", [](Object& o) { o.SetNativeResolutionByType(1); }, 640, 480, 7500},
        {"type 2", [](Object& o) { o.SetNativeResolutionByType(2); }, 640, 240, 3750},
        {"type 3", [](Object& o) { o.SetNativeResolutionByType(3); }, 320, 240, 7500},
        {"type 4", [](Object& o) { o.SetNativeResolutionByType(4); }, 1920, 1080, 5625},
        {"type 5", [](Object& o) { o.SetNativeResolutionByType(5); }, 1280, 720, 5625},
        {"type 6 keeps its fixed ratio", [](Object& o) { o.SetNativeResolutionByType(6); }, 704, 240, 3334},
        {"type 0", [](Object& o) { o.SetNativeResolutionByType(0); }, 720, 480, 6667},
        {"unknown type", [](Object& o) { o.SetNativeResolutionByType(42); }, 720, 480, 6667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Text text;
        // An ASSERT inside one of these lambdas leaves only the lambda, so the checks below still
        // run for that row.
        c.set(text);
        EXPECT_EQ(ZRN_Size(c.width, c.height), text.GetNativeResolution());
        int32_t scale = 0, ratio = 0;
        text.GetAspect(scale, ratio);
        EXPECT_EQ(10000, scale);
        EXPECT_EQ(c.ratio, ratio);
    }
    LogCapture log;
    Text text;
    // A zero height is refused like a zero width, and the message names both values as they were
    // passed.
    text.SetNativeResolution(640, 0);
    EXPECT_EQ(1u, log.Count(L"Overlay - Invalid native resolution 640 x 0"));
}

TEST(VideoOverlayObject, SettersAndTheirFlags) {
    Text text;
    text.SetRect(ZRN_Rect(1, 2, 30, 40));
    text.SetModified(false);
    text.SetDirty(false);
    // Only modified and dirty were cleared above, so the state is recorded here and compared, not
    // assumed to be all false.
    const Flags before = FlagsOf(text);
    text.SetRect(ZRN_Rect(1, 2, 30, 40));  // the same rectangle changes nothing
    EXPECT_TRUE(before == FlagsOf(text));
    text.SetRect(ZRN_Rect(1, 2, 31, 40));
    EXPECT_TRUE((Flags{true, true, true}) == FlagsOf(text));
    text.SetModified(false);
    text.SetDirty(false);
    text.SetPublicIndex(4);  // modified and a redraw, not dirty
    EXPECT_TRUE((Flags{true, false, true}) == FlagsOf(text));
}

// A document is read, written, read into a second object and written again. Both written texts
// have to be equal, which also covers values that have no getter check here.
TEST(VideoOverlayObject, ObjectElementRoundTrip) {
    Text text;
    const std::string in = TextDocument(
        "<x>40</x><y>400</y><width>200</width><height>24</height><alphamultiplier>0x80</alphamultiplier>"
        "<publicindex>4294967295</publicindex><nativeresolution>720,480</nativeresolution>",
        "<fontindex>1</fontindex><forecolor>0xFF00FF00</forecolor><string>%NAME% %TIME%</string>");
    ASSERT_EQ(ReadDocument(text, in), ZRN_STATUS_OK);
    // The index is signed in memory and unsigned in XML: 4294967295 is 2^32 - 1, which reads as -1
    // and has to be written as 4294967295 again.
    EXPECT_EQ(-1, text.GetPublicIndex());
    // The element holds position and size, the rectangle holds edges: 40 + 200 = 240 and 400 + 24
    // = 424.
    EXPECT_EQ(ZRN_Rect(40, 400, 240, 424), text.GetRect());
    EXPECT_EQ(128u, text.GetAlphaMultiplier());
    // Loading does not count as a modification, yet the object is dirty because its new content
    // has still to be drawn.
    EXPECT_FALSE(text.IsModified(true));
    EXPECT_TRUE(text.IsDirty());
    const std::string out = Written(text);
    EXPECT_NE(out.find("<publicindex>4294967295</publicindex>"), std::string::npos) << out;
    EXPECT_NE(out.find("<forecolor>0xFF00FF00</forecolor>"), std::string::npos) << out;
    EXPECT_NE(out.find("<string>%NAME% %TIME%</string>"), std::string::npos) << out;
    EXPECT_EQ(XmlLintProblems(out), "");
    Text again;
    // Cuts off whatever the writer puts before the root element, so that reading starts at "text".
    ASSERT_EQ(ReadDocument(again, out.substr(out.find("<text>"))), ZRN_STATUS_OK);
    EXPECT_EQ(out, Written(again));

    // Damaged elements: an element inside "object" of another name, "object" inside itself, a
    // bad native resolution.
    LogCapture log;
    for (const char* bad : {"<object><text/></object>", "<object><object/></object>", "<object><nativeresolution>7</nativeresolution></object>"}) {
        // A new object for each document, so that what a failed read leaves behind cannot affect
        // the next one.
        Text damaged;
        EXPECT_NE(ReadDocument(damaged, std::string("<text>") + bad + "</text>"), ZRN_STATUS_OK) << bad;
    }
}

TEST(VideoOverlayObject, ColorKeyOnABgrBitmap) {
    ZRN_Bitmap* bitmap = new ZRN_Bitmap();
    ASSERT_EQ(bitmap->Create(2, 1, ZRN_Image::ZRN_PF_BGR_888), ZRN_STATUS_OK);
    bitmap->SetPixel(0, 0, ZRN_Color(0xFF00FF00u));
    bitmap->SetPixel(1, 0, ZRN_Color(0xFF0000FFu));
    ZRN_VideoOverlayObjectImage image;
    image.SetBitmap(bitmap);
    // The key carries alpha 0; a pixel that matches once its own alpha is 255 matches.
    image.SetColorKey(ZRN_Color(0xFF00FF00u));
    // The 24-bit format has no room for alpha, so setting a key has to convert the pixels to ARGB.
    // The matching pixel keeps its colour and loses its alpha: FF00FF00 becomes 0000FF00.
    EXPECT_EQ(ZRN_Image::ZRN_PF_ARGB_8888, image.GetBitmap()->GetPixelFormat());
    EXPECT_EQ(0x0000FF00u, image.GetBitmap()->GetPixel(0, 0).GetValue());
    EXPECT_EQ(0xFF0000FFu, image.GetBitmap()->GetPixel(1, 0).GetValue());
    EXPECT_EQ(Object::ZRN_TRANSPARENCY_KEYED, image.GetTransparency());
    // Again on the converted pixels: the key pixel whose alpha is already 0 still matches, any
    // other pixel becomes opaque.
    ZRN_Image* pixels = const_cast<ZRN_Image*>(image.GetBitmap());
    // The same pointer is used after the second SetColorKey. That holds only while the call
    // changes pixels that are already ARGB in place and does not replace the image.
    pixels->SetPixel(1, 0, ZRN_Color(0x000000FFu));
    image.SetColorKey(ZRN_Color(0xFF00FF00u));
    EXPECT_EQ(0x0000FF00u, pixels->GetPixel(0, 0).GetValue());
    EXPECT_EQ(0xFF0000FFu, pixels->GetPixel(1, 0).GetValue());
    ZRN_Size size;
    image.GetNaturalSize(size, nullptr);
    EXPECT_EQ(ZRN_Size(2, 1), size);
}

// The alphas of the three colours and the multiplier choose the class. A back colour with alpha 0
// gives keyed, even beside a foreground of alpha 80 hex that would otherwise give translucent; a
// multiplier of 254 is enough to leave opaque.
TEST(VideoOverlayObject, TransparencyClasses) {
    struct Case {
        const char* name;
        uint32_t fore, back, border, alpha;
        int32_t expected;
    };
    const Case cases[] = {
        {"all opaque", 0xFFFFF8F8u, 0xFF000000u, 0xFF000000u, 255, Object::ZRN_TRANSPARENCY_OPAQUE},
        {"back colour alpha 0", 0xFFFFF8F8u, 0x00000000u, 0xFF000000u, 255, Object::ZRN_TRANSPARENCY_KEYED},
        {"border half alpha", 0xFFFFF8F8u, 0xFF000000u, 0x80000000u, 255, Object::ZRN_TRANSPARENCY_TRANSLUCENT},
        {"keyed wins over translucent colours", 0x80FFFFFFu, 0x00000000u, 0xFF000000u, 255, Object::ZRN_TRANSPARENCY_KEYED},
        {"alpha multiplier below 255", 0xFFFFF8F8u, 0xFF000000u, 0xFF000000u, 254, Object::ZRN_TRANSPARENCY_TRANSLUCENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text text;
        text.SetForeColor(c.fore);
        text.SetBackColor(c.back);
        text.SetBorderColor(c.border);
        text.SetAlphaMultiplier(c.alpha);
        EXPECT_EQ(c.expected, text.GetTransparency());
    }
    // A text showing an image takes the image's class.
    ZRN_Image* picture = new ZRN_Image();
    ASSERT_EQ(picture->Create(2, 1, ZRN_Image::ZRN_PF_ARGB_8888), ZRN_STATUS_OK);
    // One pixel with a partial alpha of 40 hex is enough to make the whole image translucent,
    // though the other is opaque.
    picture->SetPixel(0, 0, ZRN_Color(0x40FFFFFFu));
    picture->SetPixel(1, 0, ZRN_Color(0xFFFFFFFFu));
    Text::ImageList images{{L"logo", picture}};
    Text text;
    text.SetImageList(&images);
    text.SetText(L"%IMAGE#logo%");
    EXPECT_EQ(Object::ZRN_TRANSPARENCY_TRANSLUCENT, text.GetTransparency());
    // The image was only lent to the list, so the test frees it, after the last use of the text.
    delete picture;
}

TEST(VideoOverlayObject, ClonesKeepTheirContent) {
    ZRN_VideoOverlayObjectTextPan pan;
    pan.SetPanValue(-150);
    pan.SetRect(ZRN_Rect(1, 2, 3, 4));
    std::unique_ptr<Object> copy(pan.Clone());
    // The cast succeeds only if Clone, called through the base class, made an object of the
    // derived class.
    auto* panCopy = dynamic_cast<ZRN_VideoOverlayObjectTextPan*>(copy.get());
    ASSERT_NE(panCopy, nullptr);
    EXPECT_EQ(-150, panCopy->GetPanValue());
    // The pan value counts hundredths, so -150 is shown as -1.50.
    EXPECT_EQ(L"-1.50", panCopy->GetText());
    EXPECT_EQ(ZRN_Rect(1, 2, 3, 4), panCopy->GetRect());
    const std::string written = Written(pan);
    EXPECT_NE(written.find("<textpan>"), std::string::npos);
    ZRN_VideoOverlayObjectTextPan read;
    ASSERT_EQ(ReadDocument(read, written.substr(written.find("<textpan>"))), ZRN_STATUS_OK);
    EXPECT_EQ(L"-1.50", read.GetText());
}
