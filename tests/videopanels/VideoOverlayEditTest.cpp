// The overlay commands of the Video panel on a camera's scene: new objects, the menus filled when
// they open, the limits on fonts and images, and what a selection enables.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include "EnterResolutionDialog.h"
#include "TextEdit.h"
#include "VideoPanelSupport.h"
#include "VideoSceneElementOverlay.h"
#include "core/LogSite.h"
#include "overlay/Bitmap.h"
#include "overlay/VideoOverlayObjectText.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/MenuBuilder.h"
#include "support/TempFolder.h"
#include "video/Texture.h"

namespace {

using Text = ZRN_VideoOverlayObjectText;

// A 24-bit BMP file of one colour, written byte by byte from the file format.
std::wstring WriteBmp(const std::string& path, int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) / 4
    // * 4 gives 16.
    const int row = (width * 3 + 3) / 4 * 4;
    // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
    const uint32_t size = 54 + uint32_t(row * height);
    // The fill gives every pixel its grey but covers the headers too, so each header field has to
    // be written below, including those that are zero.
    std::vector<uint8_t> bytes(size, 0x40);
    auto put32 = [&](size_t at, uint32_t v) {
        // BMP numbers are little-endian, so the lowest byte goes first: 54 is stored as 36 00 00
        // 00 in hexadecimal.
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, size), put32(6, 0), put32(10, 54), put32(14, 40), put32(18, uint32_t(width)), put32(22, uint32_t(height));
    // One colour plane and 24 bits per pixel, both 16-bit fields.
    bytes[26] = 1, bytes[27] = 0, bytes[28] = 24, bytes[29] = 0;
    // Zero here means no compression, no stated image size or resolution, and no palette.
    for (size_t at : {30u, 34u, 38u, 42u, 46u, 50u}) put32(at, 0);
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    // Each byte becomes one wide character, which is right for ASCII paths only.
    return std::wstring(path.begin(), path.end());
}

// Opens a Video panel on a camera and puts its scene in edit mode, so a test can run overlay
// commands at once. Commands go through the panel, and results are read from the scene's selection
// or from a menu built by Shown.
class VideoOverlayGui : public VideoPanelFixture {
protected:
    void SetUp() override {
        VideoPanelFixture::SetUp();
        // A skip in SetUp also keeps the test body from running, so the tests may use m_panel and
        // m_scene without checking them.
        if (!ZrnOnX11()) GTEST_SKIP() << "OpenGL needs the X11 display";
        m_camera = AddCamera(9);
        m_panel = AddPanel();
        ASSERT_NE(nullptr, m_panel->GetScene());
        m_scene = m_panel->GetScene();
        // The mode is set on the model and then checked on the scene, so the panel and its scene
        // must exist by now.
        m_model->SetEditMode(m_camera, true);
        ASSERT_TRUE(m_scene->IsEditMode());
    }
    ZRN_VideoSceneElementOverlay* NewText() {
        EXPECT_TRUE(m_panel->ExecuteCommand(ZRN_VideoDialog::ID_NEW_TEXT));
        // A new object is left as the only selected one, which is how it is found. Any other
        // selection count gives null, so callers check the result.
        return m_scene->GetSelectionCount() == 1 ? m_scene->GetSelectedElement(0) : nullptr;
    }
    ZRN_VideoSceneElementOverlay* NewBitmap(int width, int height, const char* name = "pic.bmp") {
        // Queued before the command runs, because the command asks for its file while it executes.
        m_hooks.fileAnswers.push_back(WriteBmp(m_folder.Path() + "/" + name, width, height));
        EXPECT_TRUE(m_panel->ExecuteCommand(ZRN_VideoDialog::ID_NEW_BITMAP));
        return m_scene->GetSelectionCount() == 1 ? m_scene->GetSelectedElement(0) : nullptr;
    }
    // A pop-up of menu 165 by its path of positions, filled and updated as when it opens.
    QMenu* Shown(std::initializer_list<int> path) {
        // Replacing the owner destroys the menu of the previous call and its pop-ups, so a pointer
        // from an earlier Shown must not be used after this.
        m_popupOwner = std::make_unique<QMenu>();
        ZRN_MenuBuilder::BuildMenu(*ZRN_Resources::Get()->FindMenu(165), m_popupOwner.get());
        QMenu* menu = m_popupOwner.get();
        // Each number is a position in the menu reached so far: {1, 1} takes the pop-up at
        // position 1 and then the one at position 1 inside it. A null stays null to the end of the
        // path.
        for (int position : path) menu = menu ? ZRN_MenuBuilder::GetSubMenu(menu, position) : nullptr;
        EXPECT_NE(nullptr, menu);
        m_panel->PrepareMenu(menu);
        return menu;
    }
    static QStringList Texts(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text();
        return texts;
    }

    TempFolder m_folder;
    ZRN_Camera* m_camera = nullptr;
    ZRN_VideoDialog* m_panel = nullptr;
    ZRN_VideoSceneEdit* m_scene = nullptr;
    std::unique_ptr<QMenu> m_popupOwner;
};

// Gives the ids of the labels in their order, without the plain text pieces; an object that is not
// a text gives an empty list.
std::vector<int32_t> LabelIds(ZRN_VideoSceneElementOverlay* element) {
    std::vector<int32_t> ids;
    auto* text = dynamic_cast<Text*>(element->GetObject());
    if (!text) return ids;
    for (const Text::ZRN_stLabel& label : text->GetLabels())
        if (label.m_id != Text::ZRN_LABEL_TEXT) ids.push_back(label.m_id);
    return ids;
}

}  // namespace

TEST_F(VideoOverlayGui, NewTextOverlayAndTheTextColourPopup) {
    ZRN_VideoSceneElementOverlay* element = NewText();
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(L"Text Label", dynamic_cast<Text*>(element->GetObject())->GetText());
    // The colour commands are consecutive from 32846, so an offset is also the colour's position
    // in the menu. The command acts on the text that NewText left selected.
    ASSERT_TRUE(m_panel->ExecuteCommand(32846 + 3));  // Red
    QMenu* colours = Shown({1, 1});
    const QList<QAction*> items = colours->actions();
    ASSERT_GE(items.size(), 18) << "17 colours, then Custom";
    // Stays -1 if no colour is checked; otherwise it ends as the last checked position.
    int checked = -1;
    for (int k = 0; k < 17; ++k) {
        EXPECT_EQ(32846 + k, ZRN_CommandBinder::GetCommandId(items[k]));
        EXPECT_FALSE(items[k]->icon().isNull());
        if (items[k]->isChecked()) checked = k;
    }
    EXPECT_EQ(3, checked);
    EXPECT_EQ(QStringLiteral("Red"), items[3]->text());
    EXPECT_EQ(32907, ZRN_CommandBinder::GetCommandId(items.back()));
    EXPECT_FALSE(items.back()->isChecked()) << "Custom is checked only for an unnamed colour";
    std::wstring status;
    ASSERT_TRUE(m_panel->GetStatusText(32846 + 3, status));
    EXPECT_EQ(L"Set the text color to Red", status);
}

TEST_F(VideoOverlayGui, FontAndImageLimitsDisableTheirNewCommands) {
    struct Case {
        int32_t command;
        std::function<void(int)> add;
        int limit;
    };
    ZRN_Bitmap picture;
    ASSERT_EQ(ZRN_STATUS_OK, picture.LoadBmpFile(WriteBmp(m_folder.Path() + "/small.bmp", 8, 8).c_str()));
    // The image names differ by index, so each call adds a new image. The third case adds nothing
    // and counts the 32 images left by the second, so the order of the cases matters.
    const std::vector<Case> cases = {
        {32917, [&](int) { m_scene->AddFontFromGdi(QFont(QStringLiteral("DejaVu Sans"), 12)); }, 20},
        {33228, [&](int i) { m_scene->AddImage(picture, L"i" + std::to_wstring(i) + L".bmp"); }, 32},
        {ZRN_VideoDialog::ID_EDIT_BITMAP, [](int) {}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Adds until the command is disabled. The bound of 64 lies above both limits, so a limit
        // that never takes effect ends in a wrong count and not in an endless loop.
        for (int i = 0; State(m_panel, c.command).first && i < 64; ++i) c.add(i);
        // The count is the scene's total, so fonts or images it already had count towards the
        // limit.
        EXPECT_EQ(c.limit, c.command == 32917 ? m_scene->GetFontCount() : m_scene->GetImageCount());
    }
}

TEST_F(VideoOverlayGui, ImagesAreListedWithoutRegardToCase) {
    ZRN_Bitmap picture;
    ASSERT_EQ(ZRN_STATUS_OK, picture.LoadBmpFile(WriteBmp(m_folder.Path() + "/small.bmp", 8, 8).c_str()));
    // With no images only the "New" entry is there. The texts are read at once, as the next Shown
    // destroys this menu.
    QMenu* empty = Shown({2, 1});
    EXPECT_EQ(QStringList{QStringLiteral("&New...")}, Texts(empty));
    // Added out of order, to be listed as A, b, c with "New" still last.
    for (const wchar_t* name : {L"b.bmp", L"A.bmp", L"c.bmp"}) ASSERT_EQ(ZRN_STATUS_OK, m_scene->AddImage(picture, name));
    EXPECT_EQ((QStringList{QStringLiteral("A.bmp"), QStringLiteral("b.bmp"), QStringLiteral("c.bmp"), QStringLiteral("&New...")}),
              Texts(Shown({2, 1})));
}

TEST_F(VideoOverlayGui, AMixedSelectionDisablesColourAndDynamicText) {
    ZRN_VideoSceneElementOverlay* text = NewText();
    // This is a text object too when created. It becomes the only selected one, so the image
    // command below applies to it and not to the first text.
    ZRN_VideoSceneElementOverlay* bitmap = NewText();
    ASSERT_TRUE(text && bitmap);
    // A new image with a text selected: the text shows the image.
    m_hooks.fileAnswers.push_back(WriteBmp(m_folder.Path() + "/pic.bmp", 16, 16));
    ASSERT_TRUE(m_panel->ExecuteCommand(33228));
    EXPECT_EQ(L"pic.bmp", dynamic_cast<Text*>(bitmap->GetObject())->GetImageName());
    // Adds to the selection, which still holds the object that shows the image; the two together
    // make it mixed.
    m_scene->SetElementSelected(text, true);
    ASSERT_EQ(2u, m_scene->GetSelectionCount());
    for (int32_t id : {32846, 32884, 33200, 32907, int32_t(ZRN_VideoDialog::ID_EDIT_TEXT_COLOR), 33331, 33332, 33334, 33333})
        EXPECT_FALSE(State(m_panel, id).first) << id;
    // With the plain text alone the commands are enabled again, so it was the mixture that
    // disabled them.
    m_scene->ClearSelection();
    m_scene->SetElementSelected(text, true);
    for (int32_t id : {32846, 33331, 33334}) EXPECT_TRUE(State(m_panel, id).first) << id;
}

TEST_F(VideoOverlayGui, LongDateFormatSetsFiveLabelsInOrder) {
    ZRN_VideoSceneElementOverlay* element = NewText();
    ASSERT_NE(nullptr, element);
    ASSERT_TRUE(m_panel->ExecuteCommand(33332));
    // LabelIds leaves out the plain text pieces, so only the order of the labels is compared and
    // not what separates them.
    EXPECT_EQ((std::vector<int32_t>{Text::ZRN_LABEL_DDD, Text::ZRN_LABEL_MMM, Text::ZRN_LABEL_DD, Text::ZRN_LABEL_YYYY,
                                    Text::ZRN_LABEL_TIME}),
              LabelIds(element));
}

TEST_F(VideoOverlayGui, ACustomResolutionEqualToAListedSizeChecksThatSize) {
    ASSERT_NE(nullptr, NewText());
    // The dialog answers with 704 x 240, one of the listed sizes.
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<ZRN_EnterResolutionDialog*>(window);
            if (!dialog || !dialog->isVisible()) continue;
            dialog->GetDlgItemAs<QLineEdit>(ZRN_EnterResolutionDialog::IDC_WIDTH)->setText(QStringLiteral("704"));
            dialog->GetDlgItemAs<QLineEdit>(ZRN_EnterResolutionDialog::IDC_HEIGHT)->setText(QStringLiteral("240"));
            dialog->GetDlgItemAs<QPushButton>(ZRN_EnterResolutionDialog::ZRN_IDOK)->click();
        }
    });
    ASSERT_TRUE(m_panel->ExecuteCommand(33199));
    ZRN_Size size;
    ASSERT_EQ(ZRN_STATUS_OK, m_scene->GetSelectedElementsNativeResolution(size));
    EXPECT_EQ(704, size.m_cx);
    EXPECT_EQ(240, size.m_cy);
    // The second value of State is the check mark: the entry for 704 x 240 has it, and the custom
    // entry that was used to set the size does not.
    EXPECT_EQ(1, State(m_panel, 33297).second);
    EXPECT_EQ(0, State(m_panel, 33199).second);
}

TEST_F(VideoOverlayGui, ABitmapLargerThanTheDisplayFormatMakesNoObject) {
    const ZRN_VideoFormatInfo& format = m_scene->GetFormat();
    ASSERT_GT(format.m_width, 0);
    const size_t before = m_scene->GetOverlayElementCount();
    // One pixel too wide and only 8 high, so the width alone is what gets it refused.
    EXPECT_EQ(nullptr, NewBitmap(format.m_width + 1, 8, "wide.bmp"));
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(L"The selected bitmap is too large to fit on the video display.  Please resize it and try again.",
              m_hooks.boxes[0].text);
    // The null above only says that no single element is selected; the unchanged count shows that
    // nothing was added.
    EXPECT_EQ(before, m_scene->GetOverlayElementCount());
}

// A text typed into the in-place editor that is longer than the picture is wide: drawn in its
// text colour up to the picture's right edge, at every frame and with no error. Where even the
// part shown is beyond what the device takes (a native grid far wider than the driver's largest
// texture), the device refuses it once and the frames after it add no line to the log.
TEST_F(VideoOverlayGui, ATextLongerThanThePictureIsDrawnCutAtItsEdge) {
    struct Case {
        const char* what;
        int32_t nativeWidth;  // 0: the text object's own
        int characters;
        bool drawn;
    };
    const Case cases[] = {
        {"1000 characters", 0, 1000, true},
        {"beyond the largest texture", 400000, 8000, false},
    };
    QWidget* video = m_panel->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO);
    auto* device = static_cast<ZRN_VideoDeviceGL*>(m_panel->GetDevice());
    // The text of the first case stays in the scene during the second, so errors are counted from
    // the start of each pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZRN_VideoSceneElementOverlay* element = NewText();
        ASSERT_NE(nullptr, element);
        // The resolution applies to the selected elements, so it is set while the new text is
        // still selected.
        if (c.nativeWidth) {
            ASSERT_EQ(ZRN_STATUS_OK, m_scene->SetSelectedElementsNativeResolution({c.nativeWidth, 480}));
        }
        ASSERT_EQ(ZRN_STATUS_OK, m_scene->BeginTextEdit(0));
        ZRN_TextEdit* editor = m_scene->GetTextEdit();
        ASSERT_NE(nullptr, editor);
        editor->setText(QString(c.characters, QLatin1Char('W')));
        // Return ends the editing and stores the text in the object, which the next check confirms
        // by its length.
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(size_t(c.characters), dynamic_cast<Text*>(element->GetObject())->GetText().size());
        m_scene->ClearSelection();
        const size_t errorsBefore = m_log.Texts(ZRN_LOG_ERROR).size();
        // repaint() draws at once, whereas update() would only schedule it, so these three frames
        // are finished before the errors are counted.
        for (int frame = 0; frame < 3; ++frame) video->repaint();
        const size_t errorsFirst = m_log.Texts(ZRN_LOG_ERROR).size();
        for (int frame = 0; frame < 10; ++frame) video->repaint();
        const std::vector<std::wstring> errors = m_log.Texts(ZRN_LOG_ERROR);
        // The first three frames may log a refusal; the ten that follow may not add a line.
        EXPECT_EQ(errorsFirst, errors.size()) << "the frames after the first ones log again";
        if (!c.drawn) {
            // Only the errors of this pass are searched, starting at the count taken before its
            // first frame.
            EXPECT_TRUE(std::any_of(errors.begin() + ptrdiff_t(errorsBefore), errors.end(), [](const std::wstring& t) {
                return t.find(L"larger than the driver's largest") != std::wstring::npos;
            }));
            continue;
        }
        EXPECT_EQ(errorsBefore, errors.size()) << (errors.empty() ? std::wstring() : errors.back()).c_str();
        // The texture holds the part of the text the picture shows, as wide as its native grid.
        ASSERT_NE(nullptr, element->GetTexture());
        ZRN_VideoFormatInfo format;
        element->GetTexture()->GetFormat(format);
        // The width is that of the native grid and not of the 1000 characters, so the text was cut
        // before it became a texture.
        EXPECT_EQ(element->GetObject()->GetNativeResolution().m_cx, format.m_width);
        // Glyph pixels (white on the black cells) along the whole picture, its last quarter too.
        const ZRN_Rect r = m_scene->DisplayToWindowRect(element->GetRect());
        ASSERT_GT(r.Width(), 8);
        std::vector<uint32_t> pixels;
        ASSERT_EQ(ZRN_STATUS_OK, device->ReadBackBuffer(r.m_left, r.m_top, r.Width(), r.Height(), pixels));
        int lit = 0, litAtTheEnd = 0;
        for (int32_t y = 0; y < r.Height(); ++y)
            for (int32_t x = 0; x < r.Width(); ++x) {
                // The pixels come row by row: in a rectangle 100 wide, x 5 in row 2 is at index
                // 205.
                const ZRN_Color p(pixels[size_t(y) * size_t(r.Width()) + size_t(x)]);
                // Only nearly white pixels count as glyphs; the black cells and the darker edges
                // of the letters are passed over.
                if (p.GetRed() < 200 || p.GetGreen() < 200 || p.GetBlue() < 200) continue;
                ++lit;
                // In a rectangle 100 wide this counts x from 75 on. A text that stopped short
                // would still pass the first count but fail this one.
                if (x >= r.Width() * 3 / 4) ++litAtTheEnd;
            }
        EXPECT_GT(lit, 50);
        EXPECT_GT(litAtTheEnd, 10);
    }
}

// The custom native resolution dialog: the fields as opened, and OK only for sizes of at least 1.
class EnterResolutionDialogGui : public ModelFixture {};

TEST_F(EnterResolutionDialogGui, OkFollowsTheFields) {
    struct Case {
        const char* width;
        const char* height;
        bool ok;
        int32_t readWidth;
    };
    // Only a leading number counts, after blanks and a plus sign: "12abc" gives 12 and "  +9"
    // gives 9. Empty, non-numeric, zero and negative fields keep OK disabled, and either field is
    // enough for that.
    const Case cases[] = {
        {"704", "240", true, 704}, {"", "240", false, 0},  {"12abc", "240", true, 12}, {"  +9", "240", true, 9},
        {"0", "240", false, 0},    {"-5", "240", false, 0}, {"704", "0", false, 0},    {"abc", "240", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ZRN_EnterResolutionDialog dialog;
        // Set before Create, which fills the fields from these members.
        dialog.m_width = 704;
        dialog.m_height = 240;
        ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
        EXPECT_EQ(L"704", dialog.GetDlgItemText(ZRN_EnterResolutionDialog::IDC_WIDTH));
        EXPECT_EQ(L"240", dialog.GetDlgItemText(ZRN_EnterResolutionDialog::IDC_HEIGHT));
        dialog.GetDlgItemAs<QLineEdit>(ZRN_EnterResolutionDialog::IDC_WIDTH)->setText(QString::fromUtf8(c.width));
        dialog.GetDlgItemAs<QLineEdit>(ZRN_EnterResolutionDialog::IDC_HEIGHT)->setText(QString::fromUtf8(c.height));
        // Checked with no events processed in between, so the button has to follow each change of
        // text directly.
        EXPECT_EQ(c.ok, dialog.GetDlgItem(ZRN_EnterResolutionDialog::ZRN_IDOK)->isEnabled());
        if (!c.ok) continue;
        dialog.OnOK();
        EXPECT_EQ(ZRN_EnterResolutionDialog::ZRN_IDOK, dialog.result());
        // The member started at 704, so 12 and 9 can only have come from the field when OnOK read
        // it.
        EXPECT_EQ(c.readWidth, dialog.m_width);
    }
}
