// The panel manager and its panes in a main window.
#include <gtest/gtest.h>
#include <QMainWindow>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "support/ActiveWindow.h"
#include "BasePane.h"
#include "PanelManager.h"
#include "ShellTestSupport.h"
#include "core/BufferRam.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"
#include "xml/ConfigUI.h"
#include "xml/LayoutPartXml.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int32_t kFirstId = 59456;
constexpr int32_t kLastId = 59488;

class PanelManagerGui : public ::testing::Test {
protected:
    // The panes dock around the central widget, and the frame is not shown yet. Tests that need
    // real sizes, visibility or focus call ShowFrame after they have created their panes. EXPECT
    // is used because an ASSERT cannot return from a constructor.
    PanelManagerGui() {
        frame.resize(800, 600);
        frame.setCentralWidget(new QWidget());
        EXPECT_EQ(ZRN_STATUS_OK, manager.Init(&frame, kFirstId, kLastId));
    }
    // Gives back null when the manager refuses, with the failure already recorded. A test that
    // goes on to use the pane relies on the creation having worked.
    ZRN_BasePane* Create(bool visible = true) {
        ZRN_BasePane* pane = nullptr;
        EXPECT_EQ(ZRN_STATUS_OK, manager.CreatePanel(pane, ZRN_PanelManager::ZRN_DOCKBAR_TOP, visible));
        return pane;
    }
    // An ASSERT in a helper leaves the helper and not the test that called it, so the test's next
    // lines still run after a failure here.
    void ShowFrame() {
        frame.show();
        ASSERT_TRUE(MakeActiveWindow(&frame));
    }
    // Adds the opening tag and no closing one, so the body has to end with its own closing
    // panelmanager tag. The opening element is read here because the manager's Read expects to
    // start just behind it.
    ZRN_Status ReadManager(const std::string& body) {
        const std::string text = "<panelmanager>" + body;
        ZRN_BufferRam buffer;
        uint32_t length = static_cast<uint32_t>(text.size());
        buffer.Write(text.data(), length);
        // Writing left data in the buffer; the read position is put back to the start so that the
        // reader sees the document from its first byte.
        buffer.RewindRead();
        ZRN_XmlReader reader;
        EXPECT_EQ(ZRN_STATUS_OK, reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML));
        ZRN_XmlElement start;
        EXPECT_EQ(ZRN_STATUS_OK, reader.ReadElement(start));
        return manager.Read(reader);
    }

    // The manager is declared after the frame and is therefore destroyed before it, while the
    // window its panes sit in still exists.
    ShellTestEnvironment env;
    QMainWindow frame;
    ZRN_PanelManager manager;
};

TEST_F(PanelManagerGui, ThirtyOnePanesFitAndTheThirtySecondIsRefused) {
    ZRN_BasePane* pane = nullptr;
    for (int i = 0; i < 31; ++i) pane = Create(false);
    ASSERT_NE(nullptr, pane);
    // Ids are given out in order from the first one: the thirty-first pane has 59456 + 30 = 59486.
    // The next pane is refused although 59487 still lies within the range given to Init, so the
    // limit is the number of panes.
    EXPECT_EQ(59486, ZRN_Controls::GetId(pane));
    const std::wstring id = pane->GetHost()->GetUniqueId();
    // The unique id is a GUID in braces: 32 hexadecimal digits, 4 hyphens and 2 braces make 38
    // characters. Its letters must be capitals.
    EXPECT_EQ(38u, id.size());
    EXPECT_EQ(L'{', id.front());
    EXPECT_EQ(std::wstring::npos, id.find_first_of(L"abcdef"));
    ZRN_BasePane* refused = nullptr;
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, manager.CreatePanel(refused, ZRN_PanelManager::ZRN_DOCKBAR_TOP, false));
    EXPECT_EQ(nullptr, refused);
    EXPECT_EQ(31u, manager.GetPanelCount());
}

TEST_F(PanelManagerGui, DeletingTheSecondOfThreeRenumbersTheThird) {
    Create();
    ZRN_BasePane* second = Create();
    ZRN_BasePane* third = Create();
    // The manager takes the pointer by reference and sets it to null. The panes behind the deleted
    // one move down to close the gap, so the third goes from 59458 to 59457. An id is thus a
    // pane's present position and not a lasting name for it.
    EXPECT_EQ(ZRN_STATUS_OK, manager.DeletePanel(second));
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(kFirstId + 1, ZRN_Controls::GetId(third));
    ZRN_BasePane* stranger = nullptr;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, manager.DeletePanel(stranger));
    EXPECT_EQ(2u, manager.GetPanelCount());
}

TEST_F(PanelManagerGui, FixedPanesStayOutOfTheLayoutAndTheDocumentIsWellFormed) {
    ZRN_BasePane* fixed = Create();
    ASSERT_EQ(ZRN_STATUS_OK, fixed->GetHost()->AddComponent(L"Dialog_Log", 0, 0, 100, 100, 1));
    ASSERT_EQ(ZRN_STATUS_OK, manager.SetFixed(fixed, true));
    ZRN_BasePane* user = Create();
    user->SetName(L"Mine");
    ASSERT_EQ(ZRN_STATUS_OK, user->GetHost()->AddComponent(L"Dialog_Lens", 0, 0, 100, 100, 1));

    // The layout file of the configuration, with this manager in place of the stand-in.
    auto* owned = new ZRN_PanelManager();
    // A second manager on the same frame with the same range of ids. It is handed to the
    // configuration below, and the test neither deletes it nor touches it after that. The pointer
    // pane is used twice: first for the fixed pane, then for the floating one.
    ASSERT_EQ(ZRN_STATUS_OK, owned->Init(&frame, kFirstId, kLastId));
    ZRN_BasePane* pane = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, owned->CreatePanel(pane, ZRN_PanelManager::ZRN_DOCKBAR_LEFT, true));
    ASSERT_EQ(ZRN_STATUS_OK, owned->SetFixed(pane, true));
    ASSERT_EQ(ZRN_STATUS_OK, owned->CreatePanel(pane, ZRN_PanelManager::ZRN_DOCKBAR_FLOAT, true));
    pane->SetName(L"Floating &1");
    TempFolder folder;
    {
        // The block ends the configuration's life before the file is read back.
        ZRN_ConfigUI config(owned, nullptr);
        ASSERT_EQ(ZRN_STATUS_OK, config.Write(folder.File("layout.xml")));
    }
    const std::string document = TempFolder::ReadAll(folder.File("layout.xml"));
    EXPECT_NE(std::string::npos, document.find("<name>Floating &amp;1</name>"));
    // Counts the opening panel tags. The second manager has two panes, one fixed and one floating,
    // so a single tag proves that the fixed one was left out.
    EXPECT_EQ(1, [&] {
        int n = 0;
        for (size_t at = document.find("<panel>"); at != std::string::npos; at = document.find("<panel>", at + 1)) ++n;
        return n;
    }());
    // Runs the xmllint tool as an independent judge of the document, so the tool must be installed
    // where the tests run. Its output becomes the message when it finds an error.
    CommandOutput lint;
    ASSERT_TRUE(lint.Run({"xmllint", "--noout", folder.Path() + "/layout.xml"}, 30));
    EXPECT_EQ(0, lint.exitCode) << lint.text;

    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ASSERT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_INTERNAL));
    ASSERT_EQ(ZRN_STATUS_OK, manager.Write(writer));
    ASSERT_EQ(ZRN_STATUS_OK, writer.End());
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    // The bytes in the buffer carry no end mark, so the string is built with the size just asked
    // for. That size is what can be read from the current position, hence the rewind before it.
    const std::string written(reinterpret_cast<const char*>(buffer.GetData()), size);
    EXPECT_EQ(std::string::npos, written.find("Dialog_Log"));
    EXPECT_NE(std::string::npos, written.find("Dialog_Lens"));
}

TEST_F(PanelManagerGui, ReadNamesUnnamedPanelsAndAFailedReadLeavesNone) {
    Create();
    EXPECT_EQ(ZRN_STATUS_OK,
              ReadManager("<panel><componenthost><uniqueid>{X}</uniqueid><components><component><id>Dialog_Lens</id>"
                          "<column>0</column><row>0</row></component></components></componenthost></panel>"
                          "<panel><componenthost><name>Kept</name></componenthost></panel></panelmanager>"));
    // The pane created at the start is gone: reading replaces the panes and does not add to them.
    // The first panel has no name and gets one from its position, with an ampersand that marks the
    // shortcut and does not show in the window title. Component names are compared without regard
    // to case.
    ASSERT_EQ(2u, manager.GetPanelCount());
    EXPECT_EQ(L"Panel &1", manager.GetPanel(0).pane->GetName());
    EXPECT_EQ(QStringLiteral("Panel 1"), manager.GetPanel(0).pane->windowTitle());
    EXPECT_EQ(L"{X}", manager.GetPanel(0).pane->GetHost()->GetUniqueId());
    EXPECT_TRUE(manager.GetPanel(0).pane->GetHost()->HasComponent(L"dialog_lens"));
    EXPECT_EQ(QStringLiteral("Kept"), manager.GetPanel(1).pane->windowTitle());

    // The first panel in this text is acceptable and the nested panelmanager behind it is not. The
    // manager must end up empty, keeping neither the panel it had already read nor the two from
    // the read before.
    EXPECT_EQ(ZRN_STATUS_FILE_INVALID_FORMAT,
              ReadManager("<panel><componenthost></componenthost></panel><panelmanager></panelmanager></panelmanager>"));
    EXPECT_EQ(0u, manager.GetPanelCount());
}

// A pasted panel beside panels with the names given: the name it shows as.
TEST_F(PanelManagerGui, APastedPanelIsNamedAsACopy) {
    // A number in brackets at the end is taken off before the lowest free number from 2 upwards is
    // looked for: "P1 (2)" beside "P1" and "P1 (2)" becomes "P1 (3)", and a gap at 2 is filled.
    // Brackets with a letter or with nothing inside belong to the name. A name that is free stays,
    // and an empty one is replaced by the name for the panel's position.
    const struct {
        std::vector<std::wstring> others;
        std::wstring pasted;
        std::wstring named;
    } cases[] = {
        {{L"P1"}, L"P1", L"P1 (2)"},
        {{L"P1", L"P1 (2)"}, L"P1", L"P1 (3)"},
        {{L"P1", L"P1 (2)"}, L"P1 (2)", L"P1 (3)"},
        {{L"P1", L"P1 (3)"}, L"P1", L"P1 (2)"},
        {{L"Lens (x)"}, L"Lens (x)", L"Lens (x) (2)"},
        {{L"Lens ()"}, L"Lens ()", L"Lens () (2)"},
        {{L"Lens"}, L"Gate", L"Gate"},
        {{L"Gate"}, L"", L"Panel &2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdWString(c.pasted).toStdString());
        for (const std::wstring& name : c.others) Create(false)->SetName(name);
        ZRN_BasePane* pasted = Create(false);
        pasted->SetName(c.pasted);
        // The pasted pane is already in the manager under its name at this point. It must not
        // count as its own duplicate, or "Gate" beside "Lens" would be renamed.
        EXPECT_EQ(ZRN_STATUS_OK, manager.NameAsCopy(pasted));
        EXPECT_EQ(c.named, pasted->GetName());
        // Empties the manager for the next case. The last case depends on it, since "Panel &2" is
        // right for the second of exactly two panes.
        EXPECT_EQ(ZRN_STATUS_OK, manager.DeleteAllPanels());
    }
    QMainWindow elsewhere;
    ZRN_BasePane stranger(&elsewhere);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, manager.NameAsCopy(&stranger));
}

// The expected answer is an index into the same four panes. In the failing cases it equals the
// start, because a walk that finds nothing leaves the caller's pane as it was.
struct NeighbourCase {
    const char* name;
    int start;  // index of the starting pane; -1 none
    bool wrap, forward;
    ZRN_Status status;
    int expected;  // index of the answer; -1 none
};

// Four panes, the third of them hidden.
const NeighbourCase kNeighbourCases[] = {
    {"NullPane", -1, false, true, ZRN_STATUS_OK, -1},
    {"SkipsHiddenForward", 1, false, true, ZRN_STATUS_OK, 3},
    {"SkipsHiddenBackward", 3, false, false, ZRN_STATUS_OK, 1},
    {"LastWithoutWrap", 3, false, true, ZRN_STATUS_OPERATION_FAILED, 3},
    {"FirstBackwardWithoutWrap", 0, false, false, ZRN_STATUS_OPERATION_FAILED, 0},
    {"LastWithWrap", 3, true, true, ZRN_STATUS_OK, 0},
    {"FirstBackwardWithWrap", 0, true, false, ZRN_STATUS_OK, 3},
};

class PanelManagerNeighbourGui : public PanelManagerGui, public ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(PanelManagerNeighbourGui, FindsTheNextVisiblePane) {
    const NeighbourCase& c = GetParam();
    ZRN_BasePane* panes[4];
    for (ZRN_BasePane*& pane : panes) pane = Create();
    panes[2]->hide();
    ShowFrame();
    // The pane goes in as the start and comes back as the answer. From index 1 forward, the hidden
    // pane 2 is passed over and 3 is found; from 3 forward with wrap the walk goes on to 0. A null
    // start is accepted and stays null.
    ZRN_BasePane* pane = c.start < 0 ? nullptr : panes[c.start];
    EXPECT_EQ(c.status, manager.GetNeighbourPanel(pane, c.wrap, c.forward));
    EXPECT_EQ(c.expected < 0 ? nullptr : panes[c.expected], pane);
}

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Walks, PanelManagerNeighbourGui, ::testing::ValuesIn(kNeighbourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelManagerGui, ActivatingAComponentOfAHiddenPaneIsNotFound) {
    ZRN_BasePane* pane = Create();
    ASSERT_EQ(ZRN_STATUS_OK, pane->GetHost()->AddComponent(L"Dialog_Lens", 0, 0, 100, 100, 1));
    ShowFrame();
    const std::wstring id = pane->GetHost()->GetUniqueId();
    // The pane is named by its host's unique id and the component by a name whose case does not
    // matter. Once the pane is hidden, the same component is reported as not found and the pane is
    // not brought back.
    EXPECT_EQ(ZRN_STATUS_OK, manager.ActivateComponent(id, L"DIALOG_LENS"));
    EXPECT_EQ(ZRN_STATUS_NOT_FOUND, manager.ActivateComponent(id, L"Dialog_Log"));
    pane->hide();
    EXPECT_EQ(ZRN_STATUS_NOT_FOUND, manager.ActivateComponent(id, L"Dialog_Lens"));
}

TEST_F(PanelManagerGui, ActivateNextPanelFromOutsideTakesTheFirstOrTheLast) {
    ZRN_BasePane* first = Create();
    ZRN_BasePane* last = Create();
    ASSERT_EQ(ZRN_STATUS_OK, first->GetHost()->AddComponent(L"Dialog_Lens", 0, 0, 100, 100, 1));
    ASSERT_EQ(ZRN_STATUS_OK, last->GetHost()->AddComponent(L"Dialog_Log", 0, 0, 100, 100, 1));
    ShowFrame();
    // A plain QWidget does not accept the focus by default. With this policy it can take it, and
    // the walk then starts from outside all panes.
    frame.centralWidget()->setFocusPolicy(Qt::StrongFocus);
    frame.centralWidget()->setFocus();
    EXPECT_EQ(ZRN_STATUS_OK, manager.ActivateNextPanel(false, false));
    ZRN_BasePane* active = nullptr;
    EXPECT_EQ(ZRN_STATUS_OK, manager.GetActivePanel(active));
    EXPECT_EQ(last, active);
    // The last pane is active now, so going forward without wrap fails. The call after it differs
    // in the first argument, which allows the wrap, and reaches the first pane.
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, manager.ActivateNextPanel(false, true));
    EXPECT_EQ(ZRN_STATUS_OK, manager.ActivateNextPanel(true, true));
    EXPECT_EQ(ZRN_STATUS_OK, manager.GetActivePanel(active));
    EXPECT_EQ(first, active);
}

TEST_F(PanelManagerGui, ANewDockedPaneStartsAtTheDefaultSizeNotAtItsTitleBar) {
    ZRN_BasePane* pane = Create();
    ShowFrame();
    // Gives Qt's event loop time to finish the dock layout; the host's height is not settled right
    // after the frame is shown.
    QTest::qWait(50);
    EXPECT_GE(pane->GetHost()->height(), ZRN_BasePane::ZRN_DEFAULT_SIZE);
}

TEST_F(PanelManagerGui, TheHostFillsThePaneAfterASplitterResize) {
    ZRN_BasePane* pane = Create();
    ASSERT_EQ(ZRN_STATUS_OK, pane->GetHost()->AddComponent(L"Dialog_Lens", 0, 0, 100, 100, 1));
    ShowFrame();
    frame.resizeDocks({pane}, {260}, Qt::Vertical);
    QTest::qWait(50);
    EXPECT_EQ(260, pane->height());
    // The host's rectangle, mapped into the pane's coordinates, must be the same as that of the
    // dock's content widget, with no strip left uncovered after the resize.
    EXPECT_EQ(pane->widget()->geometry(), QRect(pane->GetHost()->mapTo(pane, QPoint(0, 0)), pane->GetHost()->size()));
    EXPECT_EQ(pane->contentsRect().width(), pane->GetHost()->width());
    // The single component fills the host less its insets.
    EXPECT_EQ(pane->GetHost()->width() - 7, pane->GetHost()->GetComponents().front()->GetSize().width());
}

struct VisibilityCase {
    const char* name;
    bool floating;
};

class PaneVisibilityGui : public PanelManagerGui, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(PaneVisibilityGui, HidingAndShowingNotifiesEveryComponent) {
    ZRN_BasePane* pane = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK,
              manager.CreatePanel(pane, GetParam().floating ? ZRN_PanelManager::ZRN_DOCKBAR_FLOAT
                                                            : ZRN_PanelManager::ZRN_DOCKBAR_RIGHT, true));
    ASSERT_EQ(ZRN_STATUS_OK, pane->GetHost()->AddComponent(L"Dialog_Lens", 0, 0, 100, 100, 1));
    ASSERT_EQ(ZRN_STATUS_OK, pane->GetHost()->AddComponent(L"Dialog_Log", 0, 1, 100, 100, 1));
    EXPECT_EQ(GetParam().floating, pane->isFloating());
    ShowFrame();
    // The list is shared by all the test components and has already been filled by showing the
    // frame, so it is cleared before each step. The comparison is exact: one notice for each
    // component, in the order they were added.
    auto& notices = ShellTestComponent::VisibilityNotices();
    notices.clear();
    pane->hide();
    EXPECT_EQ((std::vector<std::pair<std::wstring, bool>>{{L"Dialog_Lens", false}, {L"Dialog_Log", false}}), notices);
    notices.clear();
    pane->show();
    EXPECT_EQ((std::vector<std::pair<std::wstring, bool>>{{L"Dialog_Lens", true}, {L"Dialog_Log", true}}), notices);
}

// The same test runs for a pane docked at the right and for one in its own floating window, since
// Qt hides and shows the two in different ways.
INSTANTIATE_TEST_SUITE_P(Places, PaneVisibilityGui,
                         ::testing::Values(VisibilityCase{"Docked", false}, VisibilityCase{"Floating", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
