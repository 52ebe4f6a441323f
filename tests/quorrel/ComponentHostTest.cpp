// The component host on a display: caption bars, the mouse on them, the context menu, the
// component commands, context help and reading a "componenthost" element.
#include <gtest/gtest.h>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <memory>
#include <string>
#include "ShellTestSupport.h"
#include "core/BufferRam.h"
#include "platform/ui/CommandBinder.h"
#include "support/ActiveWindow.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/UIHooksRecorder.h"
#include "xml/XmlReader.h"

namespace {

// Drives a component host as a user would and checks the layout, focus and component states that
// follow. Most tests go through Open, which places named components in cells and shows the window;
// helpers then turn a component's current cell into the point to click. The reading tests skip the
// window: they seed a host with one component, feed it an XML body and compare a one-line
// description of each component left. Menu and command tests use the same ids, one for each
// component that can be shown.
struct Placement {
    const wchar_t* name;
    int32_t column, row;
};

class ComponentHostGui : public ::testing::Test {
protected:
    // The assertions in here return from Open only, not from the calling test, which then carries
    // on with whatever was set up.
    void Open(std::initializer_list<Placement> placements, QSize size = QSize(300, 200)) {
        host = std::make_unique<ZRN_ComponentHost>();
        for (const Placement& p : placements)
            ASSERT_EQ(ZRN_STATUS_OK, host->AddComponent(p.name, p.column, p.row, 100, 100, 1));
        host->resize(size);
        host->show();
        ASSERT_TRUE(MakeActiveWindow(host.get()));
        // Laid out again once the window is shown and active, since the click points are worked
        // out from the cells.
        host->Relayout();
    }
    // The cast is unchecked, so it is valid only while the components in these tests really are
    // ShellTestComponents.
    ShellTestComponent* Get(const wchar_t* name) { return static_cast<ShellTestComponent*>(host->FindComponent(name)); }
    // Look the cell up again after each layout change, because positions and widths move with it.
    // A name without a cell records a failure and yields a static empty cell, as the returned
    // reference must outlive the call.
    const ZRN_ComponentLayoutCell& CellOf(const wchar_t* name) {
        for (const ZRN_ComponentLayoutCell& cell : host->GetCells())
            if (cell.component == host->FindComponent(name)) return cell;
        static ZRN_ComponentLayoutCell none;
        ADD_FAILURE() << "no cell";
        return none;
    }
    void Click(const QPoint& at) { QTest::mouseClick(host.get(), Qt::LeftButton, Qt::NoModifier, at); }
    // A contracted component beside another keeps only its insets' width.
    QPoint CaptionPoint(const wchar_t* name) {
        // Goes 10 pixels in, or to the middle of a cell narrower than 20: a width of 12 gives 6,
        // which is still inside.
        return QPoint(CellOf(name).x + std::min(10, CellOf(name).width / 2), CellOf(name).y + 5);
    }
    QPoint MaximizePoint(const wchar_t* name) {
        const ZRN_ComponentLayoutCell& cell = CellOf(name);
        // The offset counts back from the cell's right edge to the button's left part; the added 8
        // moves the point inside it.
        return QPoint(cell.x + cell.width - ZRN_ComponentHost::ZRN_MAXIMIZE_OFFSET + 8, cell.y + 8);
    }

    // Declared before the host, so it is built first and outlives every component the host owns.
    ShellTestEnvironment env;
    std::unique_ptr<ZRN_ComponentHost> host;
};

struct MetricsCase {
    int components;
    bool alwaysShowCaptions;
    int32_t margin, insetLeft, captionHeight;
};

class ComponentHostMetricsGui : public ComponentHostGui, public ::testing::WithParamInterface<MetricsCase> {};

// The metrics follow from AddComponent and the flag alone; the host is never shown. A lone
// component gets no margin and no caption, while a second one, or the flag with a single one,
// switches to margin 4, left inset 6 and caption height 20.
TEST_P(ComponentHostMetricsGui, CaptionBarsFollowTheComponentCount) {
    const MetricsCase& c = GetParam();
    host = std::make_unique<ZRN_ComponentHost>();
    host->SetAlwaysShowCaptions(c.alwaysShowCaptions);
    const wchar_t* names[] = {L"Dialog_Log", L"Dialog_Lens"};
    for (int i = 0; i < c.components; ++i) ASSERT_EQ(ZRN_STATUS_OK, host->AddComponent(names[i], 0, i, 100, 100, 1));
    const ZRN_ComponentLayoutParams& p = host->GetLayoutParams();
    EXPECT_EQ(c.margin, p.marginX);
    EXPECT_EQ(c.margin, p.marginY);
    EXPECT_EQ(c.insetLeft, p.insetLeft);
    EXPECT_EQ(c.captionHeight, p.captionHeight);
}

INSTANTIATE_TEST_SUITE_P(Counts, ComponentHostMetricsGui,
                         ::testing::Values(MetricsCase{1, false, 0, 3, 0}, MetricsCase{2, false, 4, 6, 20},
                                           MetricsCase{1, true, 4, 6, 20}));

TEST_F(ComponentHostGui, DrawsCaptionBarsAsTheReference) {
    if (!ZrnOnX11()) GTEST_SKIP() << "the reference is drawn on the X11 display";
    Open({{L"Dialog_Log", 0, 0}, {L"Dialog_Lens", 0, 1}});
    // State and visibility are set by hand, the same two effects a caption click has in the click
    // test, so the picture does not depend on mouse handling. The layout takes them up at the
    // Relayout that follows.
    Get(L"Dialog_Lens")->SetState(ZRN_Component::ZRN_STATE_CONTRACTED);
    Get(L"Dialog_Lens")->Show(false);
    host->Relayout();
    EXPECT_TRUE(MatchesGolden(host->grab().toImage(), "tests/quorrel/golden/component_host.png", 8));
}

struct CaptionClickCase {
    const char* name;
    Placement second;
};

// Reads the input focus, which another program's window on the display may take.
class ComponentHostCaptionScreenGui : public ComponentHostGui, public ::testing::WithParamInterface<CaptionClickCase> {};

// Contracting hides the component's window, so the focus it held has to go to the neighbour. The
// second click must bring back both the state and the window.
TEST_P(ComponentHostCaptionScreenGui, ClickContractsAndMovesTheFocusOn) {
    Open({{L"Dialog_Log", 0, 0}, GetParam().second});
    Click(CaptionPoint(L"Dialog_Log"));
    EXPECT_EQ(ZRN_Component::ZRN_STATE_CONTRACTED, Get(L"Dialog_Log")->GetState());
    EXPECT_TRUE(Get(L"Dialog_Log")->Window()->isHidden());
    EXPECT_TRUE(Get(GetParam().second.name)->HasFocus());
    // The point is worked out afresh because the first click may have narrowed the cell: with the
    // neighbour to the right, the old point could lie outside it.
    Click(CaptionPoint(L"Dialog_Log"));
    EXPECT_EQ(ZRN_Component::ZRN_STATE_EXPANDED, Get(L"Dialog_Log")->GetState());
    EXPECT_FALSE(Get(L"Dialog_Log")->Window()->isHidden());
}

// Below shares the column, so the cell keeps its width when contracted; Right shares the row,
// where the contracted cell shrinks to its insets.
INSTANTIATE_TEST_SUITE_P(Neighbours, ComponentHostCaptionScreenGui,
                         ::testing::Values(CaptionClickCase{"Below", {L"Dialog_Lens", 0, 1}},
                                           CaptionClickCase{"Right", {L"Dialog_Lens", 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MaximizeCase {
    const char* name;
    int32_t minHeight;  // of both components
    int32_t otherState;
};

class ComponentHostMaximizeGui : public ComponentHostGui, public ::testing::WithParamInterface<MaximizeCase> {};

// Two components that do not both fit: the lower one is cut off at the bottom edge.
TEST_P(ComponentHostMaximizeGui, ContractsOthersUntilTheTargetFits) {
    // Set before Open, so that the minimum sizes already apply when the components are created and
    // first laid out.
    ShellTestComponent::LimitsByName()[L"Dialog_Log"].min = QSize(40, GetParam().minHeight);
    ShellTestComponent::LimitsByName()[L"Dialog_Lens"].min = QSize(40, GetParam().minHeight);
    Open({{L"Dialog_Log", 0, 0}, {L"Dialog_Lens", 0, 1}}, QSize(300, 300));
    Click(MaximizePoint(L"Dialog_Lens"));
    EXPECT_EQ(GetParam().otherState, Get(L"Dialog_Log")->GetState());
    EXPECT_EQ(ZRN_Component::ZRN_STATE_EXPANDED, Get(L"Dialog_Lens")->GetState());
    EXPECT_GE(Get(L"Dialog_Lens")->GetSize().height(), GetParam().minHeight);
}

// The host is 300 high. Two minimums of 30 fit with room for both captions, so nothing has to give
// way. Two of 200 need 400 before any caption is counted, so Dialog_Log is contracted to let
// Dialog_Lens have its 200.
INSTANTIATE_TEST_SUITE_P(Sizes, ComponentHostMaximizeGui,
                         ::testing::Values(MaximizeCase{"LargeEnough", 30, ZRN_Component::ZRN_STATE_EXPANDED},
                                           MaximizeCase{"TooSmall", 200, ZRN_Component::ZRN_STATE_CONTRACTED}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentHostGui, KeyboardContextMenuListsTheRegistryInKeyOrder) {
    Open({{L"Dialog_Log", 0, 0}});
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), host->mapToGlobal(QPoint(0, 0)));
    // sendEvent returns only after the handler has run, so the menu has to be popped up without a
    // blocking loop of its own; otherwise the checks below would not be reached while it is open.
    QApplication::sendEvent(host.get(), &event);
    QMenu* menu = host->GetContextMenu();
    ASSERT_NE(nullptr, menu);
    // The event carries the host's corner (0, 0), yet the menu opens at (5, 5) in the host's
    // coordinates.
    EXPECT_EQ(host->mapToGlobal(QPoint(5, 5)), menu->pos());
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 4);
    // The order is that of the component names (Dialog_Lens, Dialog_Log, Dialog_PanTiltJoystick),
    // not of the labels, which would put Device Log first. Only the component placed in the host
    // is checked.
    const struct {
        int32_t id;
        const char* text;
        bool checked;
    } expected[] = {{33060, "Lens", false}, {33061, "Device Log", true}, {33062, "Pan/Tilt Joystick", false}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].id, ZRN_CommandBinder::GetCommandId(actions[i]));
        EXPECT_EQ(QString::fromUtf8(expected[i].text), actions[i]->text());
        EXPECT_EQ(expected[i].checked, actions[i]->isChecked());
        EXPECT_EQ(QStringLiteral("Show or hide this component"), actions[i]->statusTip());
    }
    EXPECT_TRUE(actions[3]->isSeparator());
    for (QAction* action : actions) EXPECT_NE(33149, ZRN_CommandBinder::GetCommandId(action));
    menu->close();
}

// Reads the input focus too.
class ComponentHostFocusScreenGui : public ComponentHostGui {};

// Lens stands alone in row 1 of three. Removing it drops the row count to 2 and moves the joystick
// from row 2 to row 1; toggling it on again does not restore the old place but appends row 2 and
// gives it the focus.
TEST_F(ComponentHostFocusScreenGui, TogglingOffTheOnlyComponentOfARowRemovesTheRow) {
    Open({{L"Dialog_Log", 0, 0}, {L"Dialog_Lens", 0, 1}, {L"Dialog_PanTiltJoystick", 0, 2}});
    EXPECT_TRUE(host->ExecuteCommand(33060));  // Lens off
    EXPECT_FALSE(host->HasComponent(L"Dialog_Lens"));
    EXPECT_EQ(2, host->GetLayoutParams().rows);
    EXPECT_EQ(1, Get(L"Dialog_PanTiltJoystick")->GetRow());
    EXPECT_TRUE(host->ExecuteCommand(33060));  // Lens on again, at the new bottom row
    EXPECT_EQ(2, Get(L"Dialog_Lens")->GetRow());
    EXPECT_TRUE(Get(L"Dialog_Lens")->HasFocus());
}

TEST_F(ComponentHostFocusScreenGui, ContextHelpOpensThePageOfTheFocusedComponent) {
    UIHooksRecorder hooks;
    Open({{L"Dialog_Log", 0, 0}, {L"Dialog_PanTiltJoystick", 0, 1}});
    Get(L"Dialog_PanTiltJoystick")->SetFocus();
    // The key goes to the component's own window, not to the host. The page name expected is the
    // component's name in lower case with ".htm" added.
    QTest::keyClick(Get(L"Dialog_PanTiltJoystick")->Window(), Qt::Key_F1);
    ASSERT_EQ(1u, hooks.helpPages.size());
    EXPECT_EQ(L"dialog_pantiltjoystick.htm", hooks.helpPages[0]);
}

struct ReadCase {
    const char* name;
    const char* body;  // the content of "componenthost"
    ZRN_Status status;
    std::vector<std::wstring> components;  // name:column:row:widthpct:state after the read
    // Null means the log is not checked; otherwise this text must be found exactly once.
    const wchar_t* logged;
};

// Only the opening tag is added here, so the body has to bring its own closing tag. That start
// element is read off first, because the host's Read continues from just after it.
ZRN_Status ReadHost(ZRN_ComponentHost& host, const std::string& body) {
    const std::string text = "<componenthost>" + body;
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(text.size());
    buffer.Write(text.data(), length);
    buffer.RewindRead();
    ZRN_XmlReader reader;
    EXPECT_EQ(ZRN_STATUS_OK, reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML));
    ZRN_XmlElement start;
    EXPECT_EQ(ZRN_STATUS_OK, reader.ReadElement(start));
    return host.Read(reader);
}

// One string for each component, in the host's order: "Dialog_Log:0:1:100:2" is column 0, row 1,
// width 100% and the contracted state.
std::vector<std::wstring> Describe(const ZRN_ComponentHost& host) {
    std::vector<std::wstring> out;
    for (ZRN_Component* c : host.GetComponents())
        out.push_back(c->GetName() + L":" + std::to_wstring(c->GetColumn()) + L":" + std::to_wstring(c->GetRow()) +
                      L":" + std::to_wstring(c->GetWidthPct()) + L":" + std::to_wstring(c->GetState()));
    return out;
}

// The host starts with Dialog_Log, so a refused element must leave "Dialog_Log:0:0:100:1", and an
// accepted one replaces it, even with nothing as in UnknownName. Within an accepted element a
// faulty entry is dropped alone: a missing column reads as -1, and of two entries for one cell or
// name the first stays. Cells run from 0 to 31 and sizes to 32 x 100 = 3200%. An older width
// counts columns, so 2 becomes 200%, while 21474837 x 100 = 2147483700 would overflow a 32-bit int
// and must be refused.
const ReadCase kReadCases[] = {
    {"Nested", "<components><component><id>Dialog_Lens</id><column>0</column><row>0</row></component>"
               "</components><componenthost></componenthost></componenthost>",
     ZRN_STATUS_FILE_INVALID_FORMAT, {L"Dialog_Log:0:0:100:1"}, nullptr},
    {"MissingColumn", "<components><component><id>Dialog_Lens</id><row>1</row></component>"
                      "<component><id>Dialog_Log</id><column>0</column><row>0</row></component></components></componenthost>",
     ZRN_STATUS_OK, {L"Dialog_Log:0:0:100:1"}, L"Component invalid column or row: (-1, 1)"},
    {"UnknownState", "<components><component><id>Dialog_Lens</id><column>0</column><row>0</row><state>folded</state></component>"
                     "<component><id>Dialog_Log</id><column>0</column><row>1</row><state>contracted</state></component>"
                     "</components></componenthost>",
     ZRN_STATUS_OK, {L"Dialog_Lens:0:0:100:1", L"Dialog_Log:0:1:100:2"}, nullptr},
    {"OccupiedCell", "<components><component><id>Dialog_Lens</id><column>0</column><row>0</row></component>"
                     "<component><id>Dialog_Log</id><column>0</column><row>0</row></component></components></componenthost>",
     ZRN_STATUS_OK, {L"Dialog_Lens:0:0:100:1"}, L"Component cell already occupied"},
    {"OlderWidthInColumns", "<components><component><id>Dialog_Lens</id><column>0x1</column><row>0</row>"
                            "<widthcolumns>2</widthcolumns></component></components></componenthost>",
     ZRN_STATUS_OK, {L"Dialog_Lens:1:0:200:1"}, nullptr},
    {"UnknownName", "<components><component><id>Dialog_Nothing</id><column>0</column><row>0</row></component>"
                    "</components></componenthost>",
     ZRN_STATUS_OK, {}, L"Component not found: 'Dialog_Nothing'"},
    // Cells and sizes no screen shows refuse the whole element; the host keeps what it had.
    {"LastColumnOfInt", "<components><component><id>Dialog_Lens</id><column>2147483647</column><row>0</row>"
                        "</component></components></componenthost>",
     ZRN_STATUS_FILE_INVALID_FORMAT, {L"Dialog_Log:0:0:100:1"}, L"lies outside the 32 x 32 cells of a layout"},
    {"GridOf70000", "<components><component><id>Dialog_Lens</id><column>69999</column><row>69999</row>"
                    "</component></components></componenthost>",
     ZRN_STATUS_FILE_INVALID_FORMAT, {L"Dialog_Log:0:0:100:1"}, L"lies outside the 32 x 32 cells of a layout"},
    {"Column200000", "<components><component><id>Dialog_Log</id><column>0</column><row>0</row></component>"
                     "<component><id>Dialog_Lens</id><column>200000</column><row>0</row></component></components>"
                     "</componenthost>",
     ZRN_STATUS_FILE_INVALID_FORMAT, {L"Dialog_Log:0:0:100:1"}, L"lies outside the 32 x 32 cells of a layout"},
    {"LastCellOfTheGrid", "<components><component><id>Dialog_Lens</id><column>31</column><row>31</row>"
                          "<widthpct>3200</widthpct><heightpct>0</heightpct></component></components></componenthost>",
     ZRN_STATUS_OK, {L"Dialog_Lens:31:31:3200:1"}, nullptr},
    {"WiderThanTheGrid", "<components><component><id>Dialog_Lens</id><column>0</column><row>0</row>"
                         "<widthcolumns>21474837</widthcolumns></component></components></componenthost>",
     ZRN_STATUS_FILE_INVALID_FORMAT, {L"Dialog_Log:0:0:100:1"}, L"lies outside 0 to 3200%"},
    {"NegativeHeight", "<components><component><id>Dialog_Lens</id><column>0</column><row>0</row>"
                       "<heightpct>-1</heightpct></component></components></componenthost>",
     ZRN_STATUS_FILE_INVALID_FORMAT, {L"Dialog_Log:0:0:100:1"}, L"lies outside 0 to 3200%"},
    {"NamedTwice", "<components><component><id>Dialog_Lens</id><column>0</column><row>0</row></component>"
                   "<component><id>Dialog_Lens</id><column>1</column><row>0</row></component></components>"
                   "</componenthost>",
     ZRN_STATUS_OK, {L"Dialog_Lens:0:0:100:1"}, L"'Dialog_Lens' is listed twice"},
};

class ComponentHostReadGui : public ComponentHostGui, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ComponentHostReadGui, ReadsTheElement) {
    const ReadCase& c = GetParam();
    LogCapture log;
    host = std::make_unique<ZRN_ComponentHost>();
    // This component shows whether a read replaced the content or left it alone; without it a
    // refused element and an empty one would look the same.
    ASSERT_EQ(ZRN_STATUS_OK, host->AddComponent(L"Dialog_Log", 0, 0, 100, 100, 1));
    EXPECT_EQ(c.status, ReadHost(*host, c.body));
    EXPECT_EQ(c.components, Describe(*host));
    if (c.logged) {
        EXPECT_EQ(1u, log.Count(c.logged));
    }
}

INSTANTIATE_TEST_SUITE_P(Elements, ComponentHostReadGui, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
