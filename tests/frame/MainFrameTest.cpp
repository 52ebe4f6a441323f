/*
 * Drives the real main frame through the shared fixture and checks what a user would see: the
 * connection text, the window title, the message boxes, the menus, the panels and the keyboard
 * focus. Camera and file events are fired at the model's event sources, and the test then looks at
 * the frame, in most cases after Settle has run the event loop. Message boxes are recorded in
 * m_hooks, where an answer can also be queued beforehand. The suites with Screen in their names
 * make the frame the active window first, because they depend on the display's real input focus.
 */
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <string>
#include "FrameTestSupport.h"
#include "QuorrelView.h"
#include "TourPresetBar.h"
#include "app/ModelCameraFileStateEvent.h"
#include "core/Log.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/PrivateMessage.h"
#include "properties/CameraPropertyEdits.h"
#include "support/ActiveWindow.h"
#include "support/GoldenImage.h"
#include "widgets/MenuMnemonicForwarder.h"

class MainFrameGui : public FrameFixture {};

namespace {

// The connection pane while the camera's state is read: its dots cycle from none to three.
std::wstring Reading(int dots) { return L"Reading camera state" + std::wstring(dots % 4, L'.'); }

}  // namespace

// The frame is not shown explicitly, yet its bars must be visible afterwards, so restoring the
// placement has to show it as well. With no camera connected the restore also has to pick the
// two-panel layout.
TEST_F(MainFrameGui, StartsWithItsBarsAndTheDisconnectedLayoutAsTheReference) {
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    // The picture at the end is compared at a fixed size, so the size is set again after the
    // restore, which deals with the window's placement.
    m_frame->resize(1000, 700);
    Settle();
    EXPECT_TRUE(m_frame->GetToolBar()->isVisible());
    EXPECT_TRUE(m_frame->GetTourPresetBar()->isVisible());
    EXPECT_EQ(m_frame->toolBarArea(m_frame->GetTourPresetBar()), Qt::TopToolBarArea);
    EXPECT_EQ(ConnectionText(), L"Not Connected");
    EXPECT_FALSE(m_frame->GetConnectionIcon()->pixmap().isNull());
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("ZOV Quorrel"));
    EXPECT_EQ(PanelComponents(), (std::vector<std::wstring>{L"Dialog_Connect", L"Dialog_Log"}));
    // The frame handles its own commands; Discover has no handler and stays disabled.
    EXPECT_TRUE(m_frame->HasCommandHandler(32966));
    EXPECT_FALSE(m_frame->HasCommandHandler(32773));
    EXPECT_GE(m_frame->menuBar()->actions().size(), 5);
    // The skip stands after the checks that need no particular display, so those still run
    // everywhere and only the picture comparison is left out.
    if (!ZrnOnX11()) GTEST_SKIP() << "the reference is drawn on the X11 display";
    EXPECT_TRUE(MatchesGolden(m_frame->grab().toImage(), "tests/frame/golden/main_frame.png", 8));
}

// The connection text, the log flag and the message box are all derived from one open event, so
// the table gives the stage and status of that event with the three results side by side.
TEST_F(MainFrameGui, OpenEventsSetTheConnectionPane) {
    struct Case {
        int32_t stage;
        int32_t status;
        const wchar_t* text;
        bool logSuspended;
        // A connected camera whose open failed stays connected with errors, also once its reading
        // has ended, and the box of a failed connection tells why; a stop (abort, the program's
        // end) is no failure of its open.
        bool failedOpen;
    };
    // The same stage 0 gives different results by status: an abort leaves the camera not
    // connected, while the two failures and the shutdown show it connected with errors. Of these
    // only the two failures raise a box.
    const Case cases[] = {
        {0, ZRN_STATUS_ABORT, L"Not Connected", false, false},
        {0, ZRN_STATUS_OPERATION_FAILED, L"Connected (with errors)", true, true},
        {0, ZRN_STATUS_COM_MESSAGE_BAD, L"Connected (with errors)", true, true},
        {0, ZRN_STATUS_SHUTTING_DOWN, L"Connected (with errors)", true, false},
        {2, 0, L"Reading camera state.", false, false},
        {3, 0, L"Connected", true, false},
        {1, 0, L"Not Connected", false, false},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once, so every case tears that fixture down and
        // builds a new one. The framework's own final TearDown then matches the SetUp of the last
        // case.
        FrameFixture::TearDown();
        FrameFixture::SetUp();
        // The log is a single object that outlives the frame, so the flag is cleared first. If it
        // is found set further down, this case's events set it.
        ZRN_Log::GetInstance()->ClearFlags(0x10, false);
        ZRN_Camera* camera = Connect();
        Settle();
        // A failing case first enters the reading stage, so that the failure reaches a camera
        // whose state is being read. The boxes are cleared only after that, so the count below
        // covers the failure alone.
        if (c.failedOpen) Open(camera, 2, 0);
        m_hooks.boxes.clear();
        QSignalSpy ticks(&m_frame->GetDotTimer(), &QTimer::timeout);
        // Unlike Open, this does not run the event loop. The failure and the end of the reading
        // can therefore be fired directly after one another, before Settle lets the frame process
        // events.
        const auto fire = [&](int32_t stage, int32_t status) {
            ZRN_ModelCameraOpenEvent event;
            event.m_camera = camera;
            event.m_stage = stage;
            event.m_status = status;
            m_model->GetCameraEventSource()->Fire(event, nullptr);
        };
        fire(c.stage, c.status);
        // The end of the reading that the camera reports after its failed open changes nothing.
        if (c.failedOpen) fire(3, 0);
        // The pane is read only after the event loop has run, and in the reading case a tick of
        // the dots may fall into that time. Two ticks, for example, turn the expected one dot into
        // three.
        Settle();
        // A loaded machine may take longer than a tick of the dots to handle the event.
        const std::wstring expected = c.stage == 2 ? Reading(1 + ticks.count()) : c.text;
        EXPECT_EQ(ConnectionText(), expected) << c.stage << "/" << c.status;
        EXPECT_EQ((ZRN_Log::GetInstance()->GetFlags() & 0x10) != 0, c.logSuspended) << c.stage << "/" << c.status;
        EXPECT_EQ(m_model->GetCurrentCamera(), c.stage == 1 ? m_model->GetCurrentCamera() : camera)
            << c.stage << "/" << c.status;
        // The count is asserted rather than expected because the first box is read next, which
        // would be out of range if none had been shown.
        ASSERT_EQ(m_hooks.boxes.size(), c.failedOpen ? 1u : 0u) << c.stage << "/" << c.status;
        if (c.failedOpen) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // the prefix of the text. The status name may stand anywhere in it.
            EXPECT_EQ(0u, m_hooks.boxes[0].text.rfind(L"An error occurred while connecting:\n\n", 0))
                << QString::fromStdWString(m_hooks.boxes[0].text).toStdString();
            EXPECT_NE(std::wstring::npos, m_hooks.boxes[0].text.find(GetStatusName(static_cast<ZRN_Status>(c.status))));
            // A new reading of its state that ends well shows it connected.
            fire(2, 0);
            // Success after a fresh reading has to replace the error text, although the end of
            // reading right after the failure did not. The box count stays at one, so recovery is
            // not announced.
            fire(3, 0);
            Settle();
            EXPECT_EQ(ConnectionText(), L"Connected") << c.stage << "/" << c.status;
            EXPECT_EQ(1u, m_hooks.boxes.size());
        }
        // Cleared again so that the log does not stay suspended for whatever runs next in this
        // process.
        ZRN_Log::GetInstance()->ClearFlags(0x10, false);
    }
}

// The dots start at one. With no ticks of the timer's own, the five driven steps show two, three,
// none, one and two dots, so the wrap from three to none is covered.
TEST_F(MainFrameGui, ReadingCyclesItsDotsWithoutResizingThePane) {
    ZRN_Camera* camera = Connect();
    Settle();
    m_frame->show();
    // The timer's own ticks while the frame handles its events (on a loaded machine the first
    // show may take longer than a tick) count as the ticks driven below do.
    QSignalSpy ticks(&m_frame->GetDotTimer(), &QTimer::timeout);
    Open(camera, 2, 0);
    EXPECT_TRUE(m_frame->GetDotTimer().isActive());
    EXPECT_EQ(m_frame->GetDotTimer().interval(), 500);
    // Measured with the first text showing. The pane must keep this width for the longest text as
    // well as the shortest, or the status bar would shift at each tick.
    const int width = m_frame->GetConnectionPane()->width();
    EXPECT_EQ(ConnectionText(), Reading(1 + ticks.count())) << ticks.count() << " ticks";
    for (int i = 1; i <= 5; ++i) {
        // The slot is called directly, so the test need not wait 500 ms for each step.
        m_frame->OnDotTimer();
        EXPECT_EQ(ConnectionText(), Reading(1 + ticks.count() + i)) << "tick " << i;
        EXPECT_EQ(m_frame->GetConnectionPane()->width(), width);
    }
    // The end of the reading must stop the timer, otherwise later ticks could write the reading
    // text over the connected one.
    Open(camera, 3, 0);
    EXPECT_FALSE(m_frame->GetDotTimer().isActive());
}

TEST_F(MainFrameGui, ASecondDisconnectionChangesOnlyThePane) {
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    ConnectFully();
    // Ten panels prove that the connection really switched layouts, so the return to two panels
    // below is a real change.
    ASSERT_EQ(Panels()->GetPanelCount(), 10u);
    Disconnect();
    EXPECT_EQ(PanelComponents(), (std::vector<std::wstring>{L"Dialog_Connect", L"Dialog_Log"}));
    const std::string saved = TempFolder::ReadAll(ZRN_SettingsQuorrel::GetInstance().m_layoutFile.Value());
    // The pane's address and the file's bytes are kept from after the first disconnection. They
    // are what shows whether the second one rebuilds the panels or saves again.
    ZRN_BasePane* first = Panels()->GetPanel(0).pane;
    // The message goes straight to the frame, past the model, whose current camera is already
    // gone. It is posted, so it takes effect only once Settle runs the event loop.
    ZRN_PrivateMessage::Post(m_frame.get(), ZRN_MainFrame::ZRN_WM_CONNECTION_STATE, 1);
    Settle();
    EXPECT_EQ(Panels()->GetPanel(0).pane, first);
    // A second save at this point could write the two panels now showing over the ten that the
    // first disconnection stored.
    EXPECT_EQ(TempFolder::ReadAll(ZRN_SettingsQuorrel::GetInstance().m_layoutFile.Value()), saved);
    EXPECT_EQ(ConnectionText(), L"Not Connected");
}

// The model name appears only when the device has no name of its own: the last row has both and
// shows just the device name. BuildTitle is static and takes plain values, so no camera is needed.
TEST_F(MainFrameGui, TitleNamesTheDevice) {
    struct Case {
        const wchar_t* name;
        const wchar_t* model;
        bool broadcast;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"Gate 4", L"", false, L"ZOV Quorrel -- Gate 4 (10.0.0.9 ZOV/UDP)"},
        {L"", L"", false, L"ZOV Quorrel -- Unnamed Device (10.0.0.9 ZOV/UDP)"},
        {L"", L"RX-9", false, L"ZOV Quorrel -- Unnamed Device 'RX-9' (10.0.0.9 ZOV/UDP)"},
        {L"Gate 4", L"RX-9", true, L"ZOV Quorrel -- Gate 4 (10.0.0.9 ZOV/UDP Broadcast)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZRN_MainFrame::BuildTitle(L"ZOV Quorrel", c.name, c.model, L"10.0.0.9", L"ZOV", L"UDP", c.broadcast),
                  c.expected);
    }
    // Without a camera the title falls back to the program's name alone.
    m_frame->UpdateTitle(nullptr);
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("ZOV Quorrel"));
}

TEST_F(MainFrameGui, TheEndOfItsOwnTransferIsReportedInABox) {
    struct Case {
        int32_t direction;
        int32_t status;
        int32_t state;
        std::wstring box;  // the first box's text; empty for none
        size_t boxes;
    };
    const std::wstring udp =
        L"Quorrel was not able to communicate with the device. In order to download a file, Quorrel must "
        L"communicate with the device over UDP on port 53935.\n\nThis failure may indicate that your network is "
        L"not configured to allow UDP packets on the given port.";
    // The expected texts take the status names from GetStatusName, so the table does not depend on
    // how those names are spelled.
    const std::wstring timeout = GetStatusName(ZRN_STATUS_OPERATION_FAILED);
    const std::wstring commit = GetStatusName(1005);
    // Direction 1 is a download and 0 an upload. The state matters as well as the status: the same
    // failed download names its status in state 5 but gives the network explanation in state 1.
    // Success is announced only in state 10, so the last row, which is merely under way, shows no
    // box.
    const Case cases[] = {
        {1, ZRN_STATUS_OPERATION_FAILED, 5, L"An error occurred while downloading the file:\n\n" + timeout, 1},
        {0, ZRN_STATUS_OPERATION_FAILED, 4, L"An error occurred while reading the file:\n\n" + timeout, 1},
        {1, ZRN_STATUS_OPERATION_FAILED, 1, L"An error occurred while downloading the file:\n\n" + udp, 1},
        {1, 1005, 7,
         L"The file commit to flash memory failed:\n\n" + commit +
             L"\n\nPlease contact customer service with the error code above for information on what steps to take "
             L"next.",
         1},
        {1, 1003, 7, L"The file download completed successfully, however, the flash commit redundancy was below threshold.",
         1},
        {1, 0, 10, L"The file download completed successfully.", 1},
        {0, 0, 10, L"The file upload completed successfully.", 1},
        {1, 0, 5, L"", 0},
    };
    for (const Case& c : cases) {
        // A new fixture for every case means that no transfer or box is left over from the row
        // before.
        FrameFixture::TearDown();
        FrameFixture::SetUp();
        ZRN_Camera* camera = Connect();
        ZRN_ModelCameraRecord* record = nullptr;
        ASSERT_EQ(m_model->GetCameraRecord(camera, record), ZRN_STATUS_OK);
        // A token of 0 would mean that no transfer was begun, hence the check that follows.
        const uint32_t token = record->BeginTransfer(ZRN_ModelController::ZRN_TRANSFER_CONFIGURATION, c.direction);
        ASSERT_NE(token, 0u);
        // The test begins the transfer on the record itself, so it has to hand the token to the
        // frame. That is how the frame can tell that the events concern a transfer of its own.
        m_frame->SetCurrentTransfer(token);
        m_hooks.boxes.clear();
        ZRN_ModelCameraFileStateEvent event;
        event.m_camera = camera;
        event.m_status = c.status;
        event.m_state = c.state;
        m_model->GetFileEventSource()->Fire(event, nullptr);
        // No Settle comes before this, so the box must already have been shown by the time Fire
        // returns.
        ASSERT_EQ(m_hooks.boxes.size(), c.boxes) << c.status << "/" << c.state;
        if (c.boxes) {
            EXPECT_EQ(m_hooks.boxes[0].text, c.box) << c.status << "/" << c.state;
        }
        // Finished or failed transfers are ended in the model.
        EXPECT_EQ(record->HasTransfer(), c.status == 0 && c.state != 10) << c.status << "/" << c.state;
    }
}

TEST_F(MainFrameGui, ClosingAnsweredNoKeepsTheProgramAndSavesNothing) {
    // Diagnostic logging on, so that the log records while connected.
    ZRN_SettingsQuorrel::GetInstance().m_logEnableDiagnosticLog.Set(1);
    ConnectFully();
    ZRN_Camera* camera = m_model->GetCurrentCamera();
    // A changed name that has not been saved to the camera is what makes closing ask its question.
    ASSERT_EQ(ZRN_CameraPropertyEdits(*camera).SetDeviceName(L"Renamed"), ZRN_STATUS_OK);
    const std::wstring layout = ZRN_SettingsQuorrel::GetInstance().m_layoutFile.Value();
    // The answer is queued first because the question is asked and answered inside close(), which
    // returns false when the window refuses to close.
    m_hooks.boxAnswers.push_back(ZRN_UIHooks::ZRN_IDNO);
    EXPECT_FALSE(m_frame->close());
    ASSERT_EQ(m_hooks.boxes.size(), 1u);
    EXPECT_EQ(m_hooks.boxes[0].text, L"Properties have been modified but not saved.  Are you sure you want to exit?");
    // The user's folder is new and nothing has saved the layout since the connection, so a file
    // here could only come from the refused close.
    EXPECT_FALSE(std::filesystem::exists(ZRN_WideToUtf8(layout)));
    EXPECT_NE(m_frame->GetLayoutManager(), nullptr);

    // The session end is refused while a transfer runs, and the refusal is logged.
    EXPECT_FALSE(m_frame->RefuseSessionEnd());
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(m_model->GetCameraRecord(camera, record), ZRN_STATUS_OK);
    ASSERT_NE(record->BeginTransfer(ZRN_ModelController::ZRN_TRANSFER_CONFIGURATION, 1), 0u);
    EXPECT_TRUE(m_frame->RefuseSessionEnd());
    EXPECT_GE(m_log.Count(L"Frame - Denying PC session end operation due to in-progress file transfer"), 1u);
}

namespace {
// The title is compared in full, including the ampersand that marks its menu letter. The result is
// null when no top-level menu has that title.
QMenu* TopMenu(ZRN_MainFrame& frame, const QString& title) {
    for (QAction* action : frame.menuBar()->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}
// Looks only at the menu's direct items, not inside its submenus, and returns null when the id is
// absent.
QAction* ItemWithId(QMenu* menu, int32_t id) {
    for (QAction* action : menu->actions())
        if (ZRN_CommandBinder::GetCommandId(action) == id) return action;
    return nullptr;
}
// The command id of a component's item in the hosts' context menus.
int32_t ComponentItemId(const wchar_t* name) {
    // The id is the first component id plus the component's place in the registry, so the entry at
    // index 3 has the first id plus 3. It holds only while the registry is unchanged. The result
    // is 0 for a name that is not registered.
    const auto entries = ZRN_ComponentHost::GetRegistryEntries();
    for (size_t n = 0; n < entries.size(); ++n)
        if (entries[n]->name == name) return ZRN_ComponentHost::ZRN_ID_COMPONENT_FIRST + static_cast<int32_t>(n);
    return 0;
}
}  // namespace

TEST_F(MainFrameGui, TheViewMenuStartsWithTheToolbarAndTheStatusBar) {
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    QMenu* view = TopMenu(*m_frame, QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    // Qt emits this signal just before a menu opens. Emitting it by hand brings the items and
    // their check marks up to date without opening a popup.
    emit view->aboutToShow();
    const QList<QAction*> items = view->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(ZRN_CommandBinder::GetCommandId(items[0]), ZRN_MainFrame::ZRN_ID_TOOLBAR);
    EXPECT_EQ(ZRN_CommandBinder::GetCommandId(items[1]), ZRN_MainFrame::ZRN_ID_STATUSBAR);
    struct Case {
        QAction* item;
        QWidget* bar;
    };
    // The item pointers are taken once and used again after another aboutToShow, so the menu has
    // to update these actions in place and not replace them.
    for (const Case& c : {Case{items[0], m_frame->GetToolBar()}, Case{items[1], m_frame->statusBar()}}) {
        EXPECT_TRUE(c.item->isEnabled());
        EXPECT_TRUE(c.item->isChecked());
        // The menu's own signal is emitted, not the action's, because that is the path by which a
        // chosen item reaches its command. The first trigger hides the bar and the second brings
        // it back.
        emit view->triggered(c.item);
        EXPECT_FALSE(c.bar->isVisible());
        emit view->aboutToShow();
        EXPECT_FALSE(c.item->isChecked());
        emit view->triggered(c.item);
        EXPECT_TRUE(c.bar->isVisible());
    }
    view->close();
}

// The context menus of the hosts, which act on the panel that holds the keyboard focus: these
// read and move the display's input focus, with no other test beside them.
class MainFrameMenusScreenGui : public FrameFixture {
protected:
    // The window is made active before the layout is restored and the camera connected, so that
    // focus given to a panel is real. If an assertion fails here, the framework does not run the
    // test body.
    void SetUp() override {
        FrameFixture::SetUp();
        m_frame->show();
        ASSERT_TRUE(MakeActiveWindow(m_frame.get()));
        ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
        ConnectFully();
        Settle();
    }
    // Returns the first match in the panel manager's order, or null when no panel holds the
    // component. The main view is not searched.
    ZRN_BasePane* PanelHolding(const wchar_t* component) {
        for (size_t i = 0; i < Panels()->GetPanelCount(); ++i)
            if (Panels()->GetPanel(i).pane->GetHost()->HasComponent(component)) return Panels()->GetPanel(i).pane;
        return nullptr;
    }
    // Right-clicks the host in its middle; the menu that opens.
    QMenu* RightClick(ZRN_ComponentHost* host) {
        const QPoint middle = host->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, middle, host->mapToGlobal(middle));
        // sendEvent delivers the event before it returns, so an event on the stack is enough.
        // Settle then processes what the click has posted, and only after that is the menu
        // fetched.
        QApplication::sendEvent(host, &event);
        Settle();
        return host->GetContextMenu();
    }
};

TEST_F(MainFrameMenusScreenGui, AFloatingPanelsMenuActsThroughTheFrame) {
    // New panels float, as Create Panel makes them.
    ASSERT_EQ(Layouts()->CreateComponentPanel(L"Dialog_Status", 354, ZRN_MainFrame::ZRN_ID_DOCKBAR_FLOAT, true,
                                              false, true),
              ZRN_STATUS_OK);
    ZRN_BasePane* pane = PanelHolding(L"Dialog_Status");
    ASSERT_NE(pane, nullptr);
    // The test is about a pane outside the dock area, so a docked one must stop it here.
    ASSERT_TRUE(pane->isFloating());
    // A floating pane is a tool window of the frame: it counts as active while the frame is, so
    // the wait is for the display's input focus to reach it.
    pane->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == pane, 5000);
    QMenu* menu = RightClick(pane->GetHost());
    ASSERT_NE(menu, nullptr);
    // The menu commands act on the active panel, so the right-click must leave this pane as the
    // active one.
    EXPECT_EQ(Layouts()->GetActivePanel(), pane);
    for (const int32_t id : {33147, 33153, 33145, 33144}) {
        QAction* item = ItemWithId(menu, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
    }
    emit menu->triggered(ItemWithId(menu, 33145));  // Hide Panel
    Settle();
    EXPECT_FALSE(pane->isVisible());
}

TEST_F(MainFrameMenusScreenGui, TheEmptyMainViewsMenuIsItsOwn) {
    ASSERT_EQ(Layouts()->ShowComponent(L"Dialog_Properties", 155, ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, false),
              ZRN_STATUS_OK);
    Settle();
    ZRN_BasePane* properties = PanelHolding(L"Dialog_Properties");
    ASSERT_NE(properties, nullptr);
    // Another panel has to be active beforehand. Otherwise finding no active panel after the click
    // would not show that the click moved the focus.
    ASSERT_EQ(Layouts()->GetActivePanel(), properties);
    ZRN_ComponentHost* view = Layouts()->GetMainView()->GetComponentHost();
    ASSERT_TRUE(view->isVisible());
    ASSERT_TRUE(view->GetComponents().empty());

    QMenu* menu = RightClick(view);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Layouts()->GetActivePanel(), nullptr) << "the focus moved into the main view";
    QAction* propertiesItem = ItemWithId(menu, ComponentItemId(L"Dialog_Properties"));
    QAction* status = ItemWithId(menu, ComponentItemId(L"Dialog_Status"));
    ASSERT_NE(propertiesItem, nullptr);
    ASSERT_NE(status, nullptr);
    // The Properties panel was active until the click. A menu still tied to it would show this
    // item checked.
    EXPECT_FALSE(propertiesItem->isChecked()) << "the menu shows the main view's components";
    EXPECT_TRUE(status->isEnabled());
    emit menu->triggered(status);
    Settle();
    // The chosen component must land in the view that was clicked, and the panel that was active
    // before must keep just what it had.
    EXPECT_TRUE(view->HasComponent(L"Dialog_Status"));
    EXPECT_FALSE(properties->GetHost()->HasComponent(L"Dialog_Status"));
    EXPECT_TRUE(properties->GetHost()->HasComponent(L"Dialog_Properties"));
}

// The frame made its own menu the one that Alt and a menu letter open from inside a panel.
TEST_F(MainFrameGui, TheFrameOwnsTheMenuLetterForwarder) {
    // This test neither shows the frame nor restores a layout, so creating the frame must be
    // enough to make it the owner and to collect the menu letters.
    EXPECT_EQ(m_frame.get(), ZRN_MenuMnemonicForwarder::Instance().GetOwner());
    EXPECT_FALSE(ZRN_MenuMnemonicForwarder::Instance().GetMnemonics().empty());
}

// A docked panel that hides while it holds the keyboard focus gives it to the main view's
// panels, not to the next window of the tab order. It reads the display's input focus: no other
// test runs beside it.
class MainFrameFocusScreenGui : public FrameFixture {};

TEST_F(MainFrameFocusScreenGui, AHiddenPanelsFocusGoesToTheMainView) {
    m_frame->show();
    ASSERT_TRUE(MakeActiveWindow(m_frame.get()));
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    ConnectFully();
    ZRN_ComponentHost* view = Layouts()->GetMainView()->GetComponentHost();
    // The main view needs a component that can take the focus. One is added only if the layout has
    // not already put it there.
    if (!view->HasComponent(L"Dialog_Status")) {
        ASSERT_EQ(view->AddComponent(L"Dialog_Status", 0, 0, 100, 100, 1), ZRN_STATUS_OK);
    }
    Layouts()->GetMainView()->ShowComponents();
    ASSERT_EQ(Layouts()->ShowComponent(L"Dialog_Tour", 277, ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, false), ZRN_STATUS_OK);
    ZRN_BasePane* tourPane = nullptr;
    for (size_t i = 0; i < Panels()->GetPanelCount(); ++i) {
        if (Panels()->GetPanel(i).pane->GetHost()->HasComponent(L"Dialog_Tour")) tourPane = Panels()->GetPanel(i).pane;
    }
    ASSERT_NE(nullptr, tourPane);
    Settle();
    tourPane->GetHost()->ActivateComponent(L"Dialog_Tour");
    Settle();
    // If the focus were not in the panel before it hides, the checks below could pass without any
    // focus having been handed over.
    ASSERT_NE(nullptr, tourPane->GetHost()->GetFocusedComponent());
    tourPane->hide();
    Settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(nullptr, focus);
    // isAncestorOf is false for the view itself, so the focus has to be on a widget inside it.
    // That widget must also be visible, or the user's keys would go to something unseen.
    EXPECT_TRUE(view->isAncestorOf(focus)) << focus->metaObject()->className();
    EXPECT_TRUE(focus->isVisible());
}
