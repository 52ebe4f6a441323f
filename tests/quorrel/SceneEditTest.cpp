// Editing the camera's overlays on the video: selection by mouse and keyboard, dragging with
// snapping, deleting, the selection operations and the in-place text editor.
#include <QFontMetrics>
#include <QTest>
#include "QuorrelSceneFixture.h"
#include "TextEdit.h"

namespace {
using Edit = ZRN_VideoSceneEdit;
class VideoSceneEditGui : public SceneFixture {};
}  // namespace

TEST_F(VideoSceneEditGui, ClicksSelectCycleAndToggle) {
    // Two clicks on the stack of A and B cycle through it.
    const std::vector<std::vector<size_t>> cycle = {{0}, {1}, {0}};
    for (const auto& expected : cycle) {
        Click(kOverlapX, kOverlapY);
        EXPECT_EQ(expected, Selected());
    }
    // Ctrl toggles the element under the point and keeps the others.
    Click(kCX, kCY, Edit::ZRN_MK_CONTROL);
    EXPECT_EQ((std::vector<size_t>{0, 2}), Selected());
    Click(kCX, kCY, Edit::ZRN_MK_CONTROL);
    EXPECT_EQ((std::vector<size_t>{0}), Selected());
    // A click without movement on one of several selected leaves only that one.
    Select({0, 2, 3});
    Click(kCX, kCY);
    EXPECT_EQ((std::vector<size_t>{2}), Selected());
    // A click on nothing clears.
    Click(kEmptyX, kEmptyY);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(VideoSceneEditGui, RightClickSelectsOnlyAnUnselectedOverlay) {
    Select({0, 1});
    Scene().MouseDown(1, Edit::ZRN_MK_RBUTTON, kOnlyAX, kOnlyAY);  // on selected A: kept
    EXPECT_EQ((std::vector<size_t>{0, 1}), Selected());
    Scene().MouseDown(1, Edit::ZRN_MK_RBUTTON, kCX, kCY);
    EXPECT_EQ((std::vector<size_t>{2}), Selected());
}

TEST_F(VideoSceneEditGui, DragStopsAtTheDisplayEdge) {
    Scene().MouseDown(0, Edit::ZRN_MK_LBUTTON, kCX, kCY);
    Scene().MouseMove(Edit::ZRN_MK_LBUTTON, 990, kCY);
    EXPECT_TRUE(Scene().IsDragging());
    Scene().MouseMove(Edit::ZRN_MK_LBUTTON, 1200, kCY);
    Scene().MouseUp(0, 0, 1200, kCY);
    EXPECT_FALSE(Scene().IsDragging());
    EXPECT_EQ(ZRN_Rect(9000, 4000, 10000, 4500), Element(2)->GetRect());
    // The position went back to the object (object units equal display units here).
    EXPECT_EQ(9000, Text(2)->GetRect().m_left);
    EXPECT_EQ((std::vector<size_t>{2}), Selected());
}

TEST_F(VideoSceneEditGui, SnapToOtherOverlaysAndToTheGrid) {
    struct Case {
        const char* what;
        std::initializer_list<size_t> selected;
        int32_t mode;
        int32_t left;      // of a 1000 x 300 rectangle at top 3000
        int32_t expected;  // its left after snapping
    } cases[] = {
        {"149 from A's left", {2}, Edit::ZRN_SNAP_OBJECTS, 1149, 1000},
        {"150 from A's left", {2}, Edit::ZRN_SNAP_OBJECTS, 1150, 1150},
        {"149 short of A's left", {2}, Edit::ZRN_SNAP_OBJECTS, 851, 1000},
        {"with Shift", {2}, Edit::ZRN_SNAP_NONE, 1149, 1149},
        {"with two selected", {2, 3}, Edit::ZRN_SNAP_OBJECTS, 1149, 1149},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selected);
        ZRN_Rect r(c.left, 3000, c.left + 1000, 3300);
        int32_t dx = 0, dy = 0;
        Scene().Snap(c.mode, r, dx, dy);
        EXPECT_EQ(c.expected, r.m_left);
        EXPECT_EQ(c.expected - c.left, dx);
        EXPECT_EQ(3000, r.m_top);
    }

    // With the grid shown a drag snaps to its lines (action-safe border, 5 x 5).
    Scene().SetGridVisible(true, false);
    Select({2});
    const ZRN_Rect ref = Scene().WindowToDisplayRect(Scene().GetGrid().GetReferenceRect());
    const int32_t line1 = ref.m_left + ref.Width() / 4;
    ZRN_Rect r(line1 + 100, 3000, line1 + 1100, 3300);
    int32_t dx = 0, dy = 0;
    Scene().Snap(Edit::ZRN_SNAP_GRID, r, dx, dy);
    EXPECT_EQ(line1, r.m_left);
    EXPECT_EQ(-100, dx);
    const int32_t line2 = ref.m_top + (2 * ref.Height()) / 4;
    EXPECT_EQ(3000 + (line2 - 3300), r.m_top);  // the bottom edge met the middle line
}

TEST_F(VideoSceneEditGui, KeyboardSelectsDeletesAndClears) {
    Scene().KeyDown(9, 1);  // Tab with nothing selected: the first
    EXPECT_EQ((std::vector<size_t>{0}), Selected());
    HeldModifiers() = ZRN_KeyboardState::ZRN_SHIFT;
    Scene().KeyDown(9, 1);  // Shift+Tab wraps to the last
    EXPECT_EQ((std::vector<size_t>{3}), Selected());
    HeldModifiers() = 0;
    Scene().KeyDown(9, 1);  // Tab wraps to the first
    EXPECT_EQ((std::vector<size_t>{0}), Selected());
    Scene().KeyDown(27, 1);  // Escape
    EXPECT_TRUE(Selected().empty());

    Select({1});
    ZRN_VideoOverlayObject* deleted = Text(1);
    Scene().KeyDown(46, 1);  // Delete: gone from the scene and the group
    EXPECT_EQ(3u, Scene().GetOverlayElementCount());
    EXPECT_EQ(3u, m_group->GetObjects().size());
    for (ZRN_VideoOverlayObject* object : m_group->GetObjects()) EXPECT_NE(deleted, object);
    EXPECT_EQ(L"C", Text(1)->GetText());
}

TEST_F(VideoSceneEditGui, ContextMenuPopupFollowsTheSelection) {
    struct Case {
        std::initializer_list<size_t> selected;
        int32_t popup;
    } cases[] = {
        {{}, Edit::ZRN_POPUP_GENERAL},
        {{0, 1}, Edit::ZRN_POPUP_TEXT},
        {{3}, Edit::ZRN_POPUP_IMAGE},
        {{0, 3}, Edit::ZRN_POPUP_GENERAL},
    };
    for (const Case& c : cases) {
        Select(c.selected);
        int32_t x = 0, y = 0;
        EXPECT_EQ(c.popup, Scene().ContextMenu(300, 200, m_window.get(), x, y));
        EXPECT_EQ(300, x);
    }
    // From the keyboard the menu goes to the video's corner.
    int32_t x = 0, y = 0;
    Scene().ContextMenu(-1, -1, m_window.get(), x, y);
    const QPoint corner = m_window->mapToGlobal(QPoint(5, 5));
    EXPECT_EQ(corner.x(), x);
    EXPECT_EQ(corner.y(), y);
}

TEST_F(VideoSceneEditGui, SelectionOperations) {
    // Reading a mixed selection.
    Select({0, 1});
    std::wstring text = L"unchanged";
    Scene().GetSelectedElementsText(text);
    EXPECT_EQ(L"", text);
    ZRN_Color color;
    Scene().GetSelectedElementsColor(color, 1);
    EXPECT_EQ(ZRN_Color(0xFF000000u), color);
    Scene().GetSelectedElementsColor(color, 0);
    EXPECT_EQ(ZRN_Color(0xFFFFFFFFu), color);  // the same text colour
    Select({0});
    Scene().GetSelectedElementsText(text);
    EXPECT_EQ(L"A", text);
    Select({});
    EXPECT_EQ(-1, Scene().GetSelectionType());
    int32_t fontIndex = 5;
    Scene().GetSelectedElementsFontIndex(fontIndex);
    EXPECT_EQ(-1, fontIndex);

    // A colour type the texts lack changes nothing.
    Select({0, 1});
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, Scene().SetSelectedElementsColor(ZRN_Color(0xFF123456u), 3));
    EXPECT_EQ(ZRN_Color(0xFFFFFFFFu), Text(0)->GetForeColor());
    EXPECT_EQ(ZRN_STATUS_OK, Scene().SetSelectedElementsColor(ZRN_Color(0xFF123456u), 2));
    EXPECT_EQ(ZRN_Color(0xFF123456u), Text(1)->GetBorderColor());

    // A new font index sizes the overlay to its new content at once.
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(12);
    QFont large(small);
    large.setPixelSize(40);
    ASSERT_EQ(ZRN_STATUS_OK, Scene().AddFontFromGdi(small));
    ASSERT_EQ(ZRN_STATUS_OK, Scene().AddFontFromGdi(large));
    Select({2});
    Scene().SetSelectedElementsFontIndex(0);
    const ZRN_Rect smallRect = Element(2)->GetRect();
    Scene().SetSelectedElementsFontIndex(1);
    EXPECT_GT(Element(2)->GetRect().Width(), smallRect.Width());
    EXPECT_GT(Element(2)->GetRect().Height(), smallRect.Height() * 2);
    EXPECT_EQ(smallRect.m_left, Element(2)->GetRect().m_left);
    QFont back;
    ASSERT_EQ(ZRN_STATUS_OK, Scene().GetFontAsGdi(1, back));
    EXPECT_EQ(40, back.pixelSize());

    // A new text overlay.
    ZRN_VideoSceneElementOverlay* added = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, Scene().AddTextObject(added));
    ASSERT_NE(nullptr, added);
    auto* object = static_cast<ZRN_VideoOverlayObjectText*>(added->GetObject());
    EXPECT_EQ(L"Text Label", object->GetText());
    EXPECT_EQ(220, object->GetRect().m_left);
    EXPECT_EQ(220, object->GetRect().m_top);
    EXPECT_EQ(5u, m_group->GetObjects().size());
}

TEST_F(VideoSceneEditGui, InPlaceEditorCommitsAndDiscards) {
    // F2 then Enter commits.
    Select({0});
    Scene().KeyDown(113, 1);
    ZRN_TextEdit* editor = Scene().GetTextEdit();
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(Scene().IsTextEditVisible());
    EXPECT_FALSE(Element(0)->IsVisible());
    EXPECT_EQ(QStringLiteral("A"), editor->selectedText());
    editor->setText(QStringLiteral("Hello"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(Scene().IsTextEditVisible());
    EXPECT_TRUE(Element(0)->IsVisible());
    EXPECT_EQ(L"Hello", Text(0)->GetText());

    // Escape restores.
    Scene().KeyDown(113, 1);
    editor->setText(QStringLiteral("Discarded"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(Scene().IsTextEditVisible());
    EXPECT_EQ(L"Hello", Text(0)->GetText());

    // A double click opens it over the overlay; a click elsewhere commits.
    Select({});
    Scene().DoubleClick(0, 0, kCX, kCY);
    ASSERT_TRUE(Scene().IsTextEditVisible());
    EXPECT_EQ((std::vector<size_t>{2}), Selected());
    const ZRN_Rect window = Scene().DisplayToWindowRect(Element(2)->GetRect());
    EXPECT_EQ(window.m_left, editor->x());
    EXPECT_EQ(window.m_top, editor->y());
    EXPECT_EQ(QStringLiteral("C"), editor->selectedText());
    editor->setText(QStringLiteral("Clicked"));
    Click(kEmptyX, kEmptyY);
    EXPECT_FALSE(Scene().IsTextEditVisible());
    EXPECT_EQ(L"Clicked", Text(2)->GetText());

    // An empty text gives an editor as wide as "Blank".
    Select({2});
    Scene().SetSelectedElementsText(L"");
    Scene().KeyDown(113, 1);
    ASSERT_TRUE(Scene().IsTextEditVisible());
    EXPECT_EQ(QFontMetrics(editor->font()).horizontalAdvance(QStringLiteral("Blank")), editor->width());
    Scene().EndTextEdit(false);

    // Not every selected object a text: no editor.
    Select({});
    EXPECT_EQ(ZRN_STATUS_OK, Scene().BeginTextEdit(0));
    EXPECT_FALSE(Scene().IsTextEditVisible());
}

TEST_F(VideoSceneEditGui, GridSettingsAreClampedAndABadBorderModeIsLogged) {
    LogCapture log;
    Scene().SetGridLines(0, 40, false);
    EXPECT_EQ(1, Scene().GetGrid().GetLinesX());
    EXPECT_EQ(16, Scene().GetGrid().GetLinesY());
    Scene().SetGridBorderMode(2, false);
    Scene().SetGridBorderMode(3, false);
    EXPECT_EQ(2, Scene().GetGrid().GetBorderMode());
    EXPECT_EQ(1u, log.Count(L"Grid - Invalid border mode 3"));
}
