// The controller's main window on a screen of 1600 x 1200 (the display own-session.sh gives),
// through the program's own start-up: panels shown beside the connected layout never make the
// frame larger than the screen's work area, a panel that does not fit scrolls, and the status bar
// and the Device Log stay on the screen, also after Disconnect. On smaller screens the Status panel
// in the main view scrolls to every value it shows. Help asked for where the desktop has no
// program to open pages tells the user which page it could not open.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <xcb/xcb.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "InstallDialog.h"
#include "PaneScrollArea.h"
#include "PropertiesDialog.h"
#include "StatusDialog.h"
#include "QuorrelE2eSupport.h"
#include "core/FilePath.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "zov/ZovTestSupport.h"

namespace {

std::string RectText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

QRect GlobalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

class ScreenFitE2e : public QuorrelE2eFixture {
protected:
    // The controller on the whole work area of its screen, connected to a far camera of the
    // maker's line over UDP.
    void StartOnTheWholeScreenAndConnect() {
        ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions()));
        StartProgram();
        ASSERT_FALSE(HasFailure());
        const QRect area = Frame()->screen()->availableGeometry();
        ASSERT_EQ(QSize(1600, 1200), Frame()->screen()->geometry().size()) << "not the session's screen";
        const QSize margins = Frame()->frameGeometry().size() - Frame()->geometry().size();
        Frame()->resize(area.size() - margins);
        Frame()->move(area.topLeft());
        QTest::qWait(200);
        ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
    }

    // The pane that holds the panel of the name (the Device Log's by default).
    ZRN_BasePane* PaneOf(const std::wstring& name = L"Dialog_Log") const {
        ZRN_PanelManager* panels = Frame()->GetLayoutManager()->GetPanelManager();
        for (size_t i = 0; i < panels->GetPanelCount(); ++i) {
            ZRN_BasePane* pane = panels->GetPanel(i).pane;
            if (pane->GetHost()->HasComponent(name)) return pane;
        }
        return nullptr;
    }

    // The frame within the screen's work area, the status bar and the Device Log shown on it.
    void ExpectOnTheScreen(const std::string& when) {
        QTest::qWait(300);
        const QRect area = Frame()->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(Frame()->frameGeometry()))
            << when << ": the frame " << RectText(Frame()->frameGeometry()) << " leaves the work area " << RectText(area);
        QStatusBar* status = Frame()->statusBar();
        EXPECT_TRUE(status->isVisible()) << when;
        EXPECT_TRUE(area.contains(GlobalRect(status))) << when << ": the status bar at " << RectText(GlobalRect(status));
        EXPECT_TRUE(Frame()->rect().contains(QRect(status->mapTo(Frame(), QPoint(0, 0)), status->size())))
            << when << ": the status bar outside the frame";
        ZRN_BasePane* log = PaneOf();
        ASSERT_NE(nullptr, log) << when;
        EXPECT_TRUE(log->isVisible()) << when << ": the Device Log is hidden";
        EXPECT_GT(log->height(), 40) << when << ": the Device Log is squeezed";
        EXPECT_TRUE(area.contains(GlobalRect(log))) << when << ": the Device Log at " << RectText(GlobalRect(log));
    }

    // The panel shows whole: at no less than its least size, and where its pane shows only part
    // of it, inside a scroll area that can bring the rest into view.
    template <class Panel>
    void ExpectWholeOrScrolled(const std::string& what) {
        Panel* panel = FindPanel<Panel>();
        ASSERT_NE(nullptr, panel) << what << " does not show";
        const QSize least = panel->GetMinSize();
        EXPECT_GE(panel->width(), least.width()) << what << " is cut";
        EXPECT_GE(panel->height(), least.height()) << what << " is cut";
        const QRect seen = panel->visibleRegion().boundingRect();
        if (seen == panel->rect()) return;
        QScrollArea* scroll = nullptr;
        for (QWidget* w = panel->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
        ASSERT_NE(nullptr, scroll) << what << " shows " << RectText(seen) << " of " << RectText(panel->rect())
                                   << " and cannot be scrolled";
        const QRect inContent(panel->mapTo(scroll->widget(), QPoint(0, 0)), panel->size());
        EXPECT_TRUE(scroll->widget()->rect().contains(inContent)) << what;
        EXPECT_GE(scroll->horizontalScrollBar()->maximum() + scroll->viewport()->width(), inContent.right() + 1) << what;
        EXPECT_GE(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(), inContent.bottom() + 1) << what;
    }

    // The panels shown need more height than the screen has: the frame's least size says so, or
    // the frame has already lowered the least height a pane claims, to fit the screen.
    bool PanelsNeedMoreThanTheScreen() const {
        if (Frame()->layout()->totalMinimumSize().height() > Frame()->screen()->availableGeometry().height()) return true;
        for (const ZRN_BasePane* pane : Frame()->findChildren<ZRN_BasePane*>())
            if (pane->isVisible() && pane->GetScrollArea()->GetMostLeast().height() >= 0) return true;
        return false;
    }

    // The panes of the layout, each with whether it shows and its panels' least height, for a
    // failure.
    std::string PanesText() const {
        std::string text;
        ZRN_PanelManager* panels = Frame()->GetLayoutManager()->GetPanelManager();
        for (size_t i = 0; i < panels->GetPanelCount(); ++i) {
            const ZRN_BasePane* pane = panels->GetPanel(i).pane;
            text += "\n  " + pane->windowTitle().toStdString() + (pane->isVisible() ? ": shown, " : ": hidden, ") +
                    std::to_string(pane->GetHost()->minimumSizeHint().height()) + " px least";
        }
        return text;
    }

    zovtest::FarZovCamera m_far;
};

class HelpWithoutBrowserE2e : public QuorrelE2eFixture {};

// The screen's work area as a smaller screen (or a panel beside the windows) leaves it, while it
// lives: _NET_WORKAREA on the root window, which the window system reads as the room windows have.
class ScopedWorkArea {
public:
    explicit ScopedWorkArea(const QRect& area) {
        const uint32_t values[] = {uint32_t(area.x()), uint32_t(area.y()), uint32_t(area.width()), uint32_t(area.height())};
        m_took = Write(values) && QTest::qWaitFor([&] { return QGuiApplication::primaryScreen()->availableGeometry() == area; });
    }
    ~ScopedWorkArea() {
        if (Write(nullptr)) {
            QScreen* screen = QGuiApplication::primaryScreen();
            if (!QTest::qWaitFor([screen] { return screen->availableGeometry() == screen->geometry(); }))
                ADD_FAILURE() << "the screen's work area was not given back";
        }
    }
    bool Took() const { return m_took; }

private:
    // The four values written, or none: the property removed.
    static bool Write(const uint32_t* values) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        static const char kName[] = "_NET_WORKAREA";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
        if (!atom) return false;
        const xcb_void_cookie_t done = values ? xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, root, atom->atom,
                                                                            XCB_ATOM_CARDINAL, 32, 4, values)
                                              : xcb_delete_property_checked(c, root, atom->atom);
        free(atom);
        xcb_generic_error_t* error = xcb_request_check(c, done);
        free(error);
        return error == nullptr;
    }

    bool m_took = false;
};

// The widgets of the panel that it shows (its captions, values and lights), each brought into
// view through the scroll bars of the scroll area it sits in: those that stay cut or off the window.
std::string OutOfReach(QWidget* panel) {
    QScrollArea* scroll = nullptr;
    for (QWidget* w = panel->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    std::string cut;
    for (QWidget* shown : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (shown->isWindow() || !shown->isVisibleTo(panel) || shown->width() <= 0 || shown->height() <= 0) continue;
        if (scroll) scroll->ensureWidgetVisible(shown, 0, 0);
        // Whole, and inside the window (the layout puts a widget it gives no room off the window).
        const QRect inWindow(shown->mapTo(shown->window(), QPoint(0, 0)), shown->size());
        if (shown->visibleRegion().boundingRect() == shown->rect() && shown->window()->rect().contains(inWindow)) continue;
        const QString text = qobject_cast<QLabel*>(shown) ? qobject_cast<QLabel*>(shown)->text() : QString();
        cut += "\n  control " + std::to_string(ZRN_Controls::GetId(shown)) + " \"" + text.left(40).toStdString() + "\" at " +
               RectText(QRect(shown->mapTo(panel, QPoint(0, 0)), shown->size())) + " shows " +
               RectText(shown->visibleRegion().boundingRect()) + ", in the window at " + RectText(inWindow);
    }
    if (!cut.empty() && !scroll) cut += "\n  (no scroll area around the panel)";
    return cut;
}

}  // namespace

TEST_F(ScreenFitE2e, ShowingPanelsNeverGrowsTheFramePastTheScreenNorAfterDisconnect) {
    StartOnTheWholeScreenAndConnect();
    ASSERT_FALSE(HasFailure());
    ExpectOnTheScreen("connected");
    ShowPanel(155);  // View > Properties
    ASSERT_TRUE(Until([&] { return FindPanel<ZRN_PropertiesDialog>() != nullptr; }, 5000));
    ExpectOnTheScreen("with Properties");
    ExpectWholeOrScrolled<ZRN_PropertiesDialog>("Properties");
    ShowPanel(157);  // View > Install Software
    ASSERT_TRUE(Until([&] { return FindPanel<ZRN_InstallDialog>() != nullptr; }, 5000));
    ExpectOnTheScreen("with Properties and Install Software");
    ExpectWholeOrScrolled<ZRN_PropertiesDialog>("Properties");
    ExpectWholeOrScrolled<ZRN_InstallDialog>("Install Software");
    // The rest of the left column: together they need more height than the screen has.
    ShowPanel(212);  // View > Position Setup
    ShowPanel(277);  // View > Tours
    // The panels come up through posted events: their least sizes reach the frame's layout after,
    // and the frame's least size shows their need only until the frame lowers what the panes claim.
    ASSERT_TRUE(Until([&] { return PanelsNeedMoreThanTheScreen(); }))
        << "the panels shown fit the screen: " << Frame()->layout()->totalMinimumSize().height() << PanesText();
    ExpectOnTheScreen("with every panel of the left column");
    ExpectWholeOrScrolled<ZRN_PropertiesDialog>("Properties");
    ExpectWholeOrScrolled<ZRN_InstallDialog>("Install Software");
    DisconnectAndExpectIdle();
    ExpectOnTheScreen("after Disconnect");
}

// The controller started on smaller screens (a work area of 1024 x 768, and of 800 x 600, the
// room a screen of 1600 x 1200 gives at scale 2) and connected, the Status panel added to the main
// view as the user adds it, the Device Log then made as tall as it goes: the main view keeps room
// for the panel beside the panes, and every value it shows can be scrolled into view.
TEST_F(ScreenFitE2e, TheStatusPanelScrollsToEveryValueOnSmallScreens) {
    ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions()));
    for (const QSize screen : {QSize(1024, 768), QSize(800, 600)}) {
        SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
        ScopedWorkArea small(QRect(QPoint(0, 0), screen));
        ASSERT_TRUE(small.Took()) << "the screen's work area stayed " << RectText(QGuiApplication::primaryScreen()->availableGeometry());
        // The first start asks for the layout; a later one starts with the layout chosen then.
        ASSERT_NO_FATAL_FAILURE(StartProgram(screen == QSize(1024, 768) ? L"Factory Default" : L""));
        const QSize margins = Frame()->frameGeometry().size() - Frame()->geometry().size();
        Frame()->move(0, 0);
        Frame()->resize(screen - margins);
        ASSERT_NO_FATAL_FAILURE(ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP"));
        // The layout saved at the last disconnection may hold the panel already.
        if (!Frame()->GetMainView()->GetComponentHost()->HasComponent(L"Dialog_Status")) {
            ASSERT_TRUE(AddPanelToMainView(L"Dialog_Status"));
        }
        ASSERT_TRUE(Until([&] { return FindPanel<ZRN_StatusDialog>() != nullptr; }, 5000));
        // The user closes the Pan/Tilt Joystick (which the connection showed beside the main view)
        // and drags the Device Log's edge up as far as it goes.
        if (ZRN_BasePane* joystick = PaneOf(L"Dialog_PanTiltJoystick")) joystick->close();
        ZRN_BasePane* log = PaneOf();
        ASSERT_NE(nullptr, log);
        const int before = log->height();
        Frame()->resizeDocks({log}, {screen.height()}, Qt::Vertical);
        ASSERT_TRUE(Until([&] { return log->height() > before; }, 5000)) << "the Device Log stayed " << before << " px high";
        ExpectOnTheScreen("with the Status panel");
        ExpectWholeOrScrolled<ZRN_StatusDialog>("Status");
        const std::string cut = OutOfReach(FindPanel<ZRN_StatusDialog>());
        EXPECT_TRUE(cut.empty()) << "values of the Status panel out of reach:" << cut;
        DisconnectAndExpectIdle();
        StopProgram();
    }
}

// No program to open pages with (no xdg-open on the path, no browser): Help Topics, F1 on a bar
// and F1 in a panel each show a box that names the page's file.
TEST_F(HelpWithoutBrowserE2e, HelpTopicsAndF1NameThePageTheyCouldNotOpen) {
    TempFolder noPrograms;
    ScopedEnv path("PATH", noPrograms.Path().c_str());
    ScopedEnv browser("BROWSER", nullptr);
    ScopedEnv defaultBrowser("DEFAULT_BROWSER", nullptr);
    StartProgram();
    ASSERT_FALSE(HasFailure());
    const auto pagePath = [](const std::wstring& page) {
        ZRN_FilePath file;
        file.SetSpecialFolderPath(ZRN_FilePath::ZRN_FOLDER_PROGRAM, L"help/quorrel");
        file.Append(page);
        return file.GetPath();
    };
    const auto expectBoxNaming = [&](const std::wstring& page, const char* how) {
        ASSERT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 5000)) << how << ": nothing told";
        ASSERT_EQ(1u, m_boxes->Texts().size()) << how;
        EXPECT_NE(std::wstring::npos, m_boxes->Texts().front().find(pagePath(page)))
            << how << ": \"" << QString::fromStdWString(m_boxes->Texts().front()).toStdString() << "\" does not name "
            << QString::fromStdWString(pagePath(page)).toStdString();
        m_boxes->Clear();
    };

    m_boxes->Clear();
    ASSERT_TRUE(Frame()->ExecuteCommand(33298));  // Help > Help Topics
    expectBoxNaming(L"index.htm", "Help Topics");

    Frame()->GetToolBar()->setFocus();
    QTest::keyClick(Frame()->GetToolBar(), Qt::Key_F1);
    expectBoxNaming(L"index.htm", "F1 on the toolbar");

    auto* connection = FindPanel<ZRN_ConnectionDialog>();
    ASSERT_NE(nullptr, connection);
    auto* addresses = connection->GetDlgItemAs<QComboBox>(ZRN_ConnectionDialog::ZRN_ID_ADDRESS);
    Frame()->activateWindow();
    QApplication::setActiveWindow(Frame());
    addresses->setFocus();
    ASSERT_TRUE(Until([&] { return QApplication::focusWidget() && connection->isAncestorOf(QApplication::focusWidget()); }, 3000));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : addresses, Qt::Key_F1);
    expectBoxNaming(L"dialog_connect.htm", "F1 in the Connection panel");
    EXPECT_EQ(3u, LogCount(L"Component - Failed to launch help file: "));
}
