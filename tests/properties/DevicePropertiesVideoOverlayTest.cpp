/*
 * Reads video overlay XML into a group, writes it back, and calls the group's operations directly,
 * checking what it holds, returns and writes. Several checks compare two texts: after a round
 * trip, a copy or a refused document, a group must write the same text as before. Objects refer to
 * fonts by index and to images by name, so the operation cases check that these references still
 * fit after a removal. Objects, fonts and images made with new are handed to the group and are not
 * deleted here.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include "PropertiesTestSupport.h"
#include "core/BufferRamFixed.h"
#include "overlay/Font.h"
#include "overlay/Image.h"
#include "overlay/VideoOverlayObjectImage.h"
#include "overlay/VideoOverlayObjectText.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/TokenVideoOverlay.h"

namespace {

using Overlay = ZRN_DevicePropertiesVideoOverlay;
using Text = ZRN_VideoOverlayObjectText;

// The hand-written overlay: two fonts, an image list with an "image" and a "bitmap", two text
// objects, an older "image" object and an older "textpan" object.
std::string Fixture() {
    std::ifstream in(std::string(ZRN_SOURCE_DIR) + "/tests/properties/fuzz/corpus/VideoOverlayXmlFuzz/fixture.xml");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ZRN_Status Read(Overlay& overlay, const std::string& text) { return ReadDocument<ZRN_TokenVideoOverlay>(overlay, text); }

std::string Written(Overlay& overlay) {
    std::string text;
    EXPECT_EQ(ZRN_STATUS_OK, WriteDocument(overlay, text));
    return text;
}

std::string XmlLintProblems(const std::string& document) {
    TempFolder folder;
    TempFolder::WriteAll(folder.File("overlay.xml"), document);
    CommandOutput lint;
    // A tool that cannot be run is reported as a problem, so the caller's comparison with an empty
    // text fails instead of passing unchecked.
    if (!lint.Run({"xmllint", "--noout", folder.Path() + "/overlay.xml"}, 30)) return "xmllint did not run";
    return lint.exitCode == 0 ? std::string() : lint.text;
}

// Gives nullptr for an index past the end and for an object of another type alike, so a non-null
// result also proves that an older object was converted to a text object.
Text* TextAt(Overlay& overlay, size_t i) {
    return i < overlay.GetObjects().size() ? dynamic_cast<Text*>(overlay.GetObjects()[i]) : nullptr;
}

// A tiny image of one colour, in its element.
std::string ImageElement(const char* element) {
    const std::string image =
        "<image><width>1</width><height>1</height><pixelformat>ARGB_8888</pixelformat><scan>FF00FF00</scan></image>";
    return std::string(element) == "bitmap" ? "<bitmap>" + image + "</bitmap>" : image;
}

}  // namespace

TEST(DevicePropertiesVideoOverlay, FixtureReadsConvertsAndWritesBack) {
    Overlay overlay;
    ASSERT_EQ(ZRN_STATUS_OK, Read(overlay, Fixture()));
    EXPECT_EQ(L"VideoOverlay_0", overlay.GetId());
    EXPECT_EQ(2u, overlay.GetFonts().size());
    ASSERT_EQ(4u, overlay.GetObjects().size());
    // The image list's two images and the older image object's picture under "2".
    std::vector<std::wstring> names;
    for (const auto& entry : overlay.GetImages()) names.push_back(entry.first);
    EXPECT_EQ((std::vector<std::wstring>{L"2", L"logo", L"second"}), names);
    EXPECT_EQ(-1, TextAt(overlay, 0)->GetPublicIndex());
    EXPECT_EQ(L"%NAME% at %TIME%", TextAt(overlay, 0)->GetText());
    // The older image object: a text object showing image "2", with its placement and key.
    Text* picture = TextAt(overlay, 2);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(L"2", picture->GetImageName());
    EXPECT_EQ(ZRN_Rect(5, 6, 12, 14), picture->GetRect());
    EXPECT_EQ(0xFF00FF00u, picture->GetForeColor().GetValue());
    EXPECT_EQ(200u, picture->GetAlphaMultiplier());
    EXPECT_EQ(2, overlay.GetImages().at(L"2")->GetWidth());
    // The older panning text: a text object with the PAN field, its font and colours.
    Text* pan = TextAt(overlay, 3);
    ASSERT_NE(pan, nullptr);
    const std::vector<Text::ZRN_stLabel> labels = pan->GetLabels();
    ASSERT_EQ(1u, labels.size());
    EXPECT_EQ(Text::ZRN_LABEL_PAN, labels[0].m_id);
    EXPECT_EQ(1, pan->GetFontIndex());
    EXPECT_EQ(0xFF0000FFu, pan->GetForeColor().GetValue());
    EXPECT_EQ(ZRN_Size(704, 240), pan->GetNativeResolution());
    EXPECT_FALSE(overlay.IsModified(true));

    const std::string written = Written(overlay);
    EXPECT_EQ("", XmlLintProblems(written));
    // The -1 of an object without a public index is written as its unsigned 32-bit value, 2^32 - 1
    // = 4294967295. The second read below must turn it back into -1.
    EXPECT_NE(written.find("<publicindex>4294967295</publicindex>"), std::string::npos);
    EXPECT_NE(written.find("<names>&quot;2&quot;, &quot;logo&quot;, &quot;second&quot;</names>"), std::string::npos) << written;
    EXPECT_EQ(std::string::npos, written.find("<textpan>"));
    // What was written reads back to the same text.
    Overlay again;
    ASSERT_EQ(ZRN_STATUS_OK, Read(again, written));
    // The first read converts the older objects, so the fixture itself cannot serve as the
    // reference; the text written after it can.
    EXPECT_EQ(written, Written(again));
    EXPECT_EQ(L"2", TextAt(again, 2)->GetImageName());
    EXPECT_EQ(-1, TextAt(again, 0)->GetPublicIndex());

    // A copy holds copies, linked to its own lists.
    Overlay copy(overlay);
    EXPECT_EQ(written, Written(copy));
    EXPECT_NE(overlay.GetObjects()[0], copy.GetObjects()[0]);
}

TEST(DevicePropertiesVideoOverlay, DamagedOverlayLeavesTheGroupAsItWas) {
    Overlay overlay;
    ASSERT_EQ(ZRN_STATUS_OK, Read(overlay, Fixture()));
    const std::string before = Written(overlay);
    // Kept to show later that the very same object is still there; equal text alone would also
    // pass for an object rebuilt from a saved state.
    const ZRN_VideoOverlayObject* first = overlay.GetObjects()[0];
    LogCapture log;
    // The first two documents hold two good text objects before the error, so a reader that
    // replaced the objects one by one would be caught. The others repeat an element inside itself
    // or twice, or end in the middle.
    const char* damaged[] = {
        "<overlay><text><string>a</string></text><text><string>b</string></text><text><fontindex>1</fontindex><object><nativeresolution>x</nativeresolution></object></text></overlay>",
        "<overlay><text/><text/><text><bogus/></text></overlay>",
        "<overlay><overlay/></overlay>",
        "<overlay><imagelist><imagelist/></imagelist></overlay>",
        "<overlay><textpan><text></text><text></text></textpan></overlay>",
        "<overlay><text>",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        EXPECT_NE(ZRN_STATUS_OK, Read(overlay, text));
        EXPECT_EQ(before, Written(overlay));
    }
    ASSERT_FALSE(overlay.GetObjects().empty());
    EXPECT_EQ(first, overlay.GetObjects()[0]);
}

TEST(DevicePropertiesVideoOverlay, ImageListPairsNamesWithImages) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::wstring> names;
    };
    // Names and images are paired by position. A third image without a name gets "2", its position
    // counted from 0; names without an image are dropped; and a second image under a name already
    // used adds no entry.
    const Case cases[] = {
        {"two names, three images", "<names>\"a\", \"b\"</names>" + ImageElement("image") + ImageElement("bitmap") + ImageElement("image"),
         {L"2", L"a", L"b"}},
        {"four names, two images", "<names>\"a\", \"b\", \"c\", \"d\"</names>" + ImageElement("image") + ImageElement("image"),
         {L"a", L"b"}},
        {"a name twice keeps the first", "<names>\"a\", \"a\"</names>" + ImageElement("image") + ImageElement("bitmap"), {L"a"}},
        {"unknown elements passed over", "<other><x/></other><names>\"q\"</names>" + ImageElement("bitmap"), {L"q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Overlay overlay;
        ASSERT_EQ(ZRN_STATUS_OK, Read(overlay, "<overlay><imagelist>" + c.list + "</imagelist></overlay>"));
        std::vector<std::wstring> names;
        for (const auto& entry : overlay.GetImages()) names.push_back(entry.first);
        EXPECT_EQ(c.names, names);
    }
    // No image, no "imagelist".
    Overlay empty;
    EXPECT_EQ(std::string::npos, Written(empty).find("imagelist"));
}

TEST(DevicePropertiesVideoOverlay, GroupOperations) {
    struct Case {
        const char* name;
        // An ASSERT that fails inside a case returns from its lambda only, so the cases after it
        // still run.
        std::function<void(Overlay&, LogCapture&)> run;
    };
    const Case cases[] = {
        {"model 9, code 4",
         [](Overlay& o, LogCapture&) {
             o.SetModelType(9);
             o.UpdateNativeHeight(4);
             EXPECT_EQ(10000, o.GetNativeWidth());
             // The height follows from the width and the ratio of the picture: 10000 * 9 / 16 =
             // 5625.
             EXPECT_EQ(5625, o.GetNativeHeight());
         }},
        {"model 6, code 0",
         [](Overlay& o, LogCapture&) {
             o.SetModelType(6);
             o.UpdateNativeHeight(0);
             // Code 0 has the ratio 3:2, as in 720x480: 10000 * 480 / 720 = 6666.7, cut to 6666.
             EXPECT_EQ(6666, o.GetNativeHeight());
         }},
        {"model 9, code 6",
         [](Overlay& o, LogCapture&) {
             o.SetModelType(9);
             o.UpdateNativeHeight(6);
             // Half the height of code 4: 5625 / 2 = 2812.5, again cut down.
             EXPECT_EQ(2812, o.GetNativeHeight());
         }},
        {"code 9",
         [](Overlay& o, LogCapture& log) {
             o.UpdateNativeHeight(0);
             // No ratio belongs to code 9, so the height is set to 10000, a ratio of 1:1, and a
             // single message is logged.
             o.UpdateNativeHeight(9);
             EXPECT_EQ(10000, o.GetNativeHeight());
             EXPECT_EQ(1u, log.Count(L"Overlay - Invalid video resolution 9; using 1:1"));
         }},
        {"default font of 16 points",
         [](Overlay& o, LogCapture&) {
             Text* text = new Text();
             ASSERT_EQ(ZRN_STATUS_OK, o.AddObject(text));
             ASSERT_EQ(1u, o.GetFonts().size());
             EXPECT_EQ(-21, o.GetFonts()[0]->GetPointSize());
             EXPECT_TRUE(o.IsModified(false));
             ZRN_Size size;
             text->SetText(L"Hello");
             text->GetNaturalSize(size, nullptr);
             EXPECT_GT(size.m_cx, 32);  // measured with the group's font
         }},
        {"default font after model 9",
         [](Overlay& o, LogCapture&) {
             // The model has to be set before the first object is added: the default font is
             // created then, and its size depends on the model, -48 here against -21 without it.
             o.SetModelType(9);
             ASSERT_EQ(ZRN_STATUS_OK, o.AddObject(new Text()));
             ASSERT_EQ(1u, o.GetFonts().size());
             EXPECT_EQ(-48, o.GetFonts()[0]->GetPointSize());
         }},
        {"remove font 1 of three",
         [](Overlay& o, LogCapture&) {
             for (int i = 0; i < 3; ++i) ASSERT_EQ(ZRN_STATUS_OK, o.AddFont(new ZRN_Font()));
             Text* text = new Text();
             ASSERT_EQ(ZRN_STATUS_OK, o.AddObject(text));
             // Removing font 1 shifts font 2 down, so the text's index must follow from 2 to 1;
             // otherwise it would point past the two fonts left.
             text->SetFontIndex(2);
             ZRN_Font* font = o.GetFonts()[1];
             ASSERT_EQ(ZRN_STATUS_OK, o.RemoveFont(&font));
             EXPECT_EQ(nullptr, font);
             EXPECT_EQ(1, text->GetFontIndex());
             EXPECT_EQ(2u, o.GetFonts().size());
             font = o.GetFonts()[1];
             EXPECT_EQ(ZRN_STATUS_INVALID_CALL, o.RemoveFont(&font));  // in use
             EXPECT_EQ(2u, o.GetFonts().size());
         }},
        {"unknown objects, fonts and images",
         [](Overlay& o, LogCapture&) {
             // The stranger, the picture and the outsider live on the stack, so a refusal must
             // leave them alone: deleting one would be undefined behaviour. A refused call also
             // leaves the caller's pointer as it was and does not mark the group as modified.
             ZRN_Font stranger;
             ZRN_Font* font = &stranger;
             EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, o.RemoveFont(&font));
             ZRN_Image picture;
             ZRN_Image* image = &picture;
             EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, o.RemoveImage(&image));
             Text outsider;
             ZRN_VideoOverlayObject* object = &outsider;
             EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, o.RemoveObject(&object));
             EXPECT_EQ(&outsider, object);
             EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, o.GetFont(0, &font));
             EXPECT_FALSE(o.IsModified(true));
         }},
        {"removing the last text of an image deletes the image",
         [](Overlay& o, LogCapture&) {
             ASSERT_EQ(ZRN_STATUS_OK, o.SetImage(new ZRN_Image(), L"logo"));
             Text* a = new Text();
             Text* b = new Text();
             ASSERT_EQ(ZRN_STATUS_OK, o.AddObject(a));
             ASSERT_EQ(ZRN_STATUS_OK, o.AddObject(b));
             // Both texts use the image through its name between the percent signs. After a is
             // removed, b still needs it; the image goes with b.
             a->SetText(L"%IMAGE#logo%");
             b->SetText(L"%IMAGE#logo%");
             ZRN_VideoOverlayObject* object = a;
             ASSERT_EQ(ZRN_STATUS_OK, o.RemoveObject(&object));
             EXPECT_EQ(1u, o.GetImages().size());
             object = b;
             ASSERT_EQ(ZRN_STATUS_OK, o.RemoveObject(&object));
             EXPECT_EQ(nullptr, object);
             EXPECT_TRUE(o.GetImages().empty());
         }},
        {"objects by public index",
         [](Overlay& o, LogCapture&) {
             Text* a = new Text();
             Text* b = new Text();
             ASSERT_EQ(ZRN_STATUS_OK, o.AddObject(a));
             ASSERT_EQ(ZRN_STATUS_OK, o.AddObject(b));
             // Now b has index 7 and a has none. Asking for 3 therefore changes a, and asking for
             // 4 then finds no object left without an index.
             b->SetPublicIndex(7);
             EXPECT_EQ(b, o.GetObjectByPublicIndex(7));
             EXPECT_EQ(a, o.GetObjectByPublicIndex(3));  // the free one takes the index
             EXPECT_EQ(3, a->GetPublicIndex());
             EXPECT_EQ(nullptr, o.GetObjectByPublicIndex(4));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the group and so destroyed after it, which means that messages logged
        // while the group is destroyed would still be captured.
        LogCapture log;
        Overlay overlay;
        c.run(overlay, log);
    }
}

TEST(DevicePropertiesVideoOverlay, AFailingFontWriteIsReturned) {
    Overlay overlay;
    ASSERT_EQ(ZRN_STATUS_OK, Read(overlay, Fixture()));
    // Raised first, so the last check can tell that a failed write leaves it up. Clearing it would
    // lose the change, as the text was never complete.
    overlay.SetModified(true);
    // Room for the start tag and part of the first font.
    ZRN_BufferRamFixed buffer(120);
    ZRN_XmlWriter writer;
    ASSERT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML));
    LogCapture log;
    // The font's failure must come out of the group's own Write; otherwise a cut-off document
    // would count as saved.
    EXPECT_NE(ZRN_STATUS_OK, overlay.Write(writer));
    EXPECT_TRUE(overlay.IsModified(false));
}
