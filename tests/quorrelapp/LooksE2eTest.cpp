// How the controller looks to a technician, through the program's own start-up with a camera of
// the maker's line connected: every panel and every dialog shows all its controls whole (none
// over another, none cut by its window, no text cut) at its initial size and at the sizes its
// geometry allows, each matches its reference picture, the toolbars carry their pictures with a
// tooltip each, F1 and Help Topics open the page of what has the focus, and the messages of a
// failed paste and of a wrong software file say what happened and what to try.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "BasePane.h"
#include "ComponentModelViewDialog.h"
#include "ConnectionDialog.h"
#include "DeveloperDialog.h"
#include "EnterResolutionDialog.h"
#include "InstallDialog.h"
#include "PropertiesDialog.h"
#include "SelectUIDialog.h"
#include "app/AboutDlg.h"
#include "QuorrelE2eSupport.h"
#include "core/ClipboardHook.h"
#include "core/FilePath.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UIHooks.h"
#include "support/GoldenImage.h"
#include "support/LayoutCheck.h"
#include "support/StringText.h"
#include "support/TempFolder.h"
#include "widgets/EnterTextDialog.h"
#include "zov/ZovTestSupport.h"

namespace {

// Help pages asked for, instead of a browser opening them.
class HelpRecorder {
public:
    HelpRecorder() {
        ZRN_UIHooks::SetHelpHandler([this](const std::wstring& page) {
            m_pages.push_back(page);
            // The page must be in the help folder beside the program.
            ZRN_FilePath path;
            path.SetSpecialFolderPath(ZRN_FilePath::ZRN_FOLDER_PROGRAM, L"help/quorrel");
            path.Append(page);
            return QFile::exists(QString::fromStdWString(path.GetPath()));
        });
    }
    ~HelpRecorder() {
        ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp();
        ZRN_UIHooks::SetHelpHandler([app](const std::wstring& page) { return app && app->ShowHelpFile(page); });
    }
    const std::vector<std::wstring>& Pages() const { return m_pages; }
    void Clear() { m_pages.clear(); }

private:
    std::vector<std::wstring> m_pages;
};

std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

class LooksScreenE2e : public QuorrelE2eFixture {
protected:
    // The controller connected to a far camera of the maker's line over UDP.
    void Connect() {
        // Its configuration as the properties panel and dialogs show it: an address, an analog
        // output and two encoders, the network services on their ports.
        std::vector<std::string> options = {"--item", "16=s:Gate camera", "--item", "1=9", "--item",
                                            "114=s:00-11-22-33-44-55", "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"};
        for (const char* item : {"11=s:192.168.1.20", "12=s:192.168.1.1", "13=s:255.255.255.0", "97=9600", "255=1500", "131=3",
                                 "133=1", "134=0", "135=0", "142=1", "174=4000", "98=53935", "99=55000", "100=55001",
                                 "101=55002", "125=55003", "126=55003", "237=3702", "238=8554", "272=55004", "240=1",
                                 "241=1", "242=1", "243=1", "244=1", "245=1", "246=1"}) {
            options.push_back("--item");
            options.push_back(item);
        }
        ASSERT_TRUE(m_far.Start(options));
        StartProgram();
        ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
    }

    // A floating pane of its own holding the one panel, at the panel's initial size.
    ZRN_ModelViewDialog* OpenPanelAlone(const std::wstring& name, ZRN_BasePane*& pane) {
        pane = nullptr;
        ZRN_LayoutManager* layouts = Frame()->GetLayoutManager();
        if (layouts->CreatePanel(pane, ZRN_MainFrame::ZRN_ID_DOCKBAR_FLOAT, true) != ZRN_STATUS_OK || !pane) return nullptr;
        if (pane->GetHost()->AddComponent(name, 0, 0, 100, 100, 2) != ZRN_STATUS_OK) return nullptr;
        auto* component = dynamic_cast<ZRN_ComponentModelViewDialog*>(pane->GetHost()->FindComponent(name));
        if (!component) return nullptr;
        pane->GetHost()->ShowComponents(true);
        pane->show();
        pane->activateWindow();
        QApplication::setActiveWindow(pane);
        QTest::qWait(300);
        return component->GetPanel();
    }

    // Runs the trigger, which opens a modal dialog, and hands the dialog to the inspector while it
    // shows; the dialog is then cancelled.
    void WithModal(const std::function<void()>& trigger, const std::function<void(QDialog*)>& inspect) {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox*>(dialog) || seen) return;
            seen = true;
            poll.stop();
            QTest::qWait(100);
            inspect(dialog);
            dialog->reject();
        });
        poll.start(30);
        trigger();
        EXPECT_TRUE(Until([&] { return seen; }, 5000)) << "no dialog opened";
    }

    void ExpectWhole(const QWidget* window, const std::string& what) {
        const std::vector<std::string> findings = layoutcheck::Check(window);
        EXPECT_TRUE(findings.empty()) << what << " (" << window->width() << "x" << window->height() << "):"
                                      << layoutcheck::Join(findings);
    }

    zovtest::FarZovCamera m_far;
};

struct PanelCase {
    const wchar_t* name;
    // Whether its picture stays the same from run to run (no clock, no log, no live counters).
    bool golden;
};

const PanelCase kPanels[] = {
    {L"Dialog_Connect", false},    {L"Dialog_Log", false},    {L"Dialog_Lens", true},
    {L"Dialog_PanTiltJoystick", true}, {L"Dialog_Advanced", true}, {L"Dialog_Properties", true},
    {L"Dialog_VideoOutputs", true}, {L"Dialog_Install", true}, {L"Dialog_Setup", true},
    {L"Dialog_Tour", true},        {L"Dialog_Video", false},  {L"Dialog_Status", false},
    {L"Dialog_Exposure", true},
};

}  // namespace

// Each panel alone at its initial size, at the least size its geometry allows and larger: every
// control whole; at the initial size, its reference picture. F1 in it opens its page.
TEST_F(LooksScreenE2e, EveryPanelShowsItsControlsWholeAndOpensItsHelpPage) {
    Connect();
    ASSERT_FALSE(HasFailure());
    HelpRecorder help;
    for (const PanelCase& c : kPanels) {
        const std::string name = Narrow(c.name);
        ZRN_BasePane* pane = nullptr;
        ZRN_ModelViewDialog* panel = OpenPanelAlone(c.name, pane);
        ASSERT_NE(nullptr, panel) << name;
        // The size the panel was built at, which its pane opens with (with the rows a panel adds
        // below its template, as Position Setup adds its toolbars).
        const QSize initial = panel->GetInitialSize().expandedTo(panel->GetMinSize());
        panel->resize(initial);
        QTest::qWait(50);
        ExpectWhole(panel, name + " at its initial size");
        if (c.golden) {
            EXPECT_TRUE(MatchesGolden(panel->grab().toImage(), "tests/quorrelapp/golden/" + name + ".png")) << name;
        }
        const QSize least = panel->GetMinSize().expandedTo(QSize(1, 1));
        const QSize most = panel->GetMaxSize();
        for (QSize size : {least, QSize(initial.width() * 3 / 2, initial.height() * 3 / 2)}) {
            if (most.width() > 0) size.setWidth(std::min(size.width(), most.width()));
            if (most.height() > 0) size.setHeight(std::min(size.height(), most.height()));
            panel->resize(size.expandedTo(least));
            QTest::qWait(50);
            ExpectWhole(panel, name + " resized");
        }
        panel->resize(initial);

        // F1 with the focus in the panel: its page, which is there.
        help.Clear();
        panel->setFocus();
        if (QWidget* first = panel->nextInFocusChain(); first && panel->isAncestorOf(first)) first->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_F1);
        std::wstring page = c.name;
        for (wchar_t& ch : page) ch = static_cast<wchar_t>(towlower(ch));
        EXPECT_EQ(std::vector<std::wstring>{page + L".htm"}, help.Pages()) << name;
        Frame()->GetLayoutManager()->DeletePanel(pane);
        QTest::qWait(50);
    }
}

// The dialogs the panels open, each whole, matching its picture, and F1 opens its page.
TEST_F(LooksScreenE2e, EveryDialogShowsItsControlsWholeAndOpensItsHelpPage) {
    Connect();
    ASSERT_FALSE(HasFailure());
    HelpRecorder help;
    ZRN_BasePane* pane = nullptr;
    ZRN_ModelViewDialog* properties = OpenPanelAlone(L"Dialog_Properties", pane);
    ASSERT_NE(nullptr, properties);
    struct DialogCase {
        int32_t button;
        const char* picture;
        const wchar_t* page;
    } cases[] = {{ZRN_PropertiesDialog::ZRN_ID_ADVANCED, "advanced_network_settings", L"advanced_network_settings.htm"},
                 {ZRN_PropertiesDialog::ZRN_ID_ETHERNET, "ethernet_protocols", L"ethernet_protocols.htm"},
                 {ZRN_PropertiesDialog::ZRN_ID_SERIAL, "serial_protocols", L"serial_protocols.htm"},
                 {ZRN_PropertiesDialog::ZRN_ID_ACCESS_CONTROL, "access_control", L"access_control.htm"}};
    for (const DialogCase& c : cases) {
        auto* button = qobject_cast<QAbstractButton*>(properties->GetDlgItem(c.button));
        ASSERT_NE(nullptr, button) << c.picture;
        ASSERT_TRUE(Until([&] { return button->isEnabled(); }, 5000)) << c.picture;
        help.Clear();
        WithModal([&] { QTest::mouseClick(button, Qt::LeftButton); },
                  [&](QDialog* dialog) {
                      ExpectWhole(dialog, c.picture);
                      EXPECT_TRUE(MatchesGolden(dialog->grab().toImage(),
                                                std::string("tests/quorrelapp/golden/") + c.picture + ".png"));
                      QTest::keyClick(dialog, Qt::Key_F1);
                  });
        EXPECT_EQ(std::vector<std::wstring>{c.page}, help.Pages()) << c.picture;
    }
    Frame()->GetLayoutManager()->DeletePanel(pane);
}

// The dialogs the frame and the panels open for a moment: Find Devices as the Connection panel
// fills it, the developer's registers, the prompts for a text and for a native resolution, the
// choice of the user interface and the About box. Each shows whole, matches its picture and F1
// opens its page. Find Devices lists the machine's serial ports and the About box its libraries:
// no picture of them (and the About box has no page of its own).
TEST_F(LooksScreenE2e, TheFramesOtherDialogsShowTheirControlsWholeAndOpenTheirHelpPages) {
    Connect();
    ASSERT_FALSE(HasFailure());
    HelpRecorder help;
    // A picture is compared where the dialog shows nothing of the machine it runs on.
    const auto expectDialog = [&](QDialog* dialog, const char* picture, const wchar_t* page, bool golden) {
        ExpectWhole(dialog, picture);
        if (golden) {
            // Without the input focus: the blink of a text cursor is no part of the picture.
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            QTest::qWait(50);
            EXPECT_TRUE(MatchesGolden(dialog->grab().toImage(), std::string("tests/quorrelapp/golden/") + picture + ".png"));
        }
        if (!page) return;
        help.Clear();
        QTest::keyClick(dialog, Qt::Key_F1);
        EXPECT_EQ(std::vector<std::wstring>{page}, help.Pages()) << picture;
    };

    // Find Devices, from the button of the Connection panel that Ctrl+O docks.
    ASSERT_TRUE(Frame()->ExecuteCommand(32771));
    ASSERT_TRUE(Until([&] { return FindPanel<ZRN_ConnectionDialog>() != nullptr; }, 3000));
    auto* connection = FindPanel<ZRN_ConnectionDialog>();
    auto* find = qobject_cast<QAbstractButton*>(connection->GetDlgItem(ZRN_ConnectionDialog::ZRN_ID_FIND));
    ASSERT_NE(nullptr, find);
    ASSERT_TRUE(Until([&] { return find->isEnabled(); }, 5000));
    WithModal([&] { QTest::mouseClick(find, Qt::LeftButton); },
              [&](QDialog* dialog) { expectDialog(dialog, "find_devices", L"find_devices.htm", false); });

    // The others as the frame makes them, shown as it shows them.
    ZRN_DeveloperDialog developer(Model()->GetCurrentCamera(), Frame());
    ZRN_EnterTextDialog layoutName(284, 285, Frame());
    ZRN_EnterResolutionDialog resolution(Frame());
    resolution.m_width = 704;
    resolution.m_height = 480;
    ZRN_SelectUIDialog selectUi(Frame());
    selectUi.SetLayoutManager(Frame()->GetLayoutManager());
    selectUi.SetModel(Model());
    ZRN_AboutDlg about(Frame());
    const std::tuple<ZRN_Dialog*, const char*, const wchar_t*> cases[] = {
        {&developer, "developer", L"developer.htm"},
        {&layoutName, "enter_text", L"enter_text.htm"},
        {&resolution, "native_resolution", L"native_resolution.htm"},
        {&selectUi, "select_ui", L"select_ui.htm"},
        {&about, "about", nullptr},
    };
    for (const auto& [dialog, picture, page] : cases) {
        ASSERT_EQ(ZRN_STATUS_OK, dialog->Create(Frame())) << picture;
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)) << picture;
        QTest::qWait(100);
        expectDialog(dialog, picture, page, page != nullptr);
        dialog->reject();
    }
}

// Ctrl+O docks the Connection panel beside the connected layout: it shows whole there too, and so
// does every panel of the layout around it.
TEST_F(LooksScreenE2e, TheConnectedLayoutWithTheConnectionPanelDockedShowsEveryPanelWhole) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Frame()->ExecuteCommand(32771));  // File > Connect, Ctrl+O
    ASSERT_TRUE(Until([&] { return FindPanel<ZRN_ConnectionDialog>() != nullptr; }, 3000));
    QTest::qWait(300);
    for (QWidget* widget : Frame()->findChildren<QWidget*>()) {
        auto* panel = dynamic_cast<ZRN_ModelViewDialog*>(widget);
        if (!panel || !panel->isVisible() || panel->height() <= 30) continue;
        ExpectWhole(panel, panel->windowTitle().toStdString() + " in the layout");
    }
    // The toolbars: a picture and a tooltip on every button.
    for (QToolBar* bar : std::vector<QToolBar*>{Frame()->GetToolBar(), Frame()->GetTourPresetBar()}) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || !bar->widgetForAction(action) ||
                !qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                continue;
            EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
            EXPECT_FALSE(action->toolTip().isEmpty());
        }
    }
    // The bars' buttons as drawn (up to the last control; the rest of a bar is its background).
    for (auto [bar, picture] : {std::pair<QToolBar*, const char*>{Frame()->GetToolBar(), "standard_toolbar"},
                                {Frame()->GetTourPresetBar(), "tour_preset_bar"}}) {
        int right = 0;
        for (QAction* action : bar->actions())
            if (QWidget* control = bar->widgetForAction(action)) right = std::max(right, control->geometry().right() + 1);
        EXPECT_TRUE(MatchesGolden(bar->grab(QRect(0, 0, right + 4, bar->height())).toImage(),
                                  std::string("tests/quorrelapp/golden/") + picture + ".png"));
    }
}

// Help Topics opens the index; F1 where no panel takes it too.
TEST_F(LooksScreenE2e, HelpTopicsOpensTheIndex) {
    StartProgram();
    HelpRecorder help;
    ASSERT_TRUE(Frame()->ExecuteCommand(33298));
    EXPECT_EQ(std::vector<std::wstring>{L"index.htm"}, help.Pages());
    help.Clear();
    Frame()->GetToolBar()->setFocus();
    QTest::keyClick(Frame()->GetToolBar(), Qt::Key_F1);
    EXPECT_EQ(std::vector<std::wstring>{L"index.htm"}, help.Pages());
}

// Paste Panel with nothing on the clipboard, or another program's text, says that the clipboard
// holds no panel layout, and makes no panel.
TEST_F(LooksScreenE2e, PastePanelWithoutAPanelLayoutOnTheClipboardSaysSo) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ZRN_PanelManager* panels = Frame()->GetLayoutManager()->GetPanelManager();
    for (const QString& clipboard : {QString(), QStringLiteral("Invoice 4711: two cameras")}) {
        if (clipboard.isEmpty()) QGuiApplication::clipboard()->clear();
        else QGuiApplication::clipboard()->setText(clipboard);
        QTest::qWait(50);
        const size_t before = panels->GetPanelCount();
        m_boxes->Clear();
        ASSERT_TRUE(Frame()->ExecuteCommand(33151));
        ASSERT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 3000)) << "no message";
        EXPECT_EQ(StringText(600), m_boxes->Texts().front());
        EXPECT_EQ(before, panels->GetPanelCount()) << "a panel was made";
    }
}

// Install Software with a file that is no software image says so, before anything about the
// device's boot loader; choosing the type after the file keeps the file.
TEST_F(LooksScreenE2e, InstallSoftwareNamesAFileThatIsNoSoftwareImage) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ZRN_BasePane* pane = nullptr;
    auto* panel = dynamic_cast<ZRN_InstallDialog*>(OpenPanelAlone(L"Dialog_Install", pane));
    ASSERT_NE(nullptr, panel);
    TempFolder folder;
    const std::string path = folder.Path() + "/notes.zovsw";
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("These are the site notes, not a software image.\n");
    }
    auto* edit = panel->GetDlgItemAs<QLineEdit>(1062);
    auto* type = panel->GetDlgItemAs<QComboBox>(1065);
    ASSERT_NE(nullptr, edit);
    ASSERT_NE(nullptr, type);
    edit->setText(QString::fromStdString(path));
    const int application = type->findData(3);
    ASSERT_GE(application, 0);
    type->setCurrentIndex(application);
    emit type->activated(application);
    EXPECT_EQ(QString::fromStdString(path), edit->text()) << "choosing the type dropped the chosen file";
    m_boxes->Clear();
    auto* install = qobject_cast<QAbstractButton*>(panel->GetDlgItem(1066));
    ASSERT_NE(nullptr, install);
    ASSERT_TRUE(Until([&] { return install->isEnabled(); }, 3000));
    QTest::mouseClick(install, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 3000)) << "no message";
    EXPECT_EQ(StringText(435), m_boxes->Texts().front());

    // A file that cannot be opened: why, the status, and what to try.
    edit->setText(QString::fromStdString(folder.Path() + "/gone.zovsw"));
    m_boxes->Clear();
    QTest::mouseClick(install, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 3000)) << "no message";
    EXPECT_EQ(StringText(193) + L":\n\nNo such file or directory.\n\nZRN_STATUS_FILE_OPEN_FAILED\n\n" + StringText(20600),
              m_boxes->Texts().front());
    Frame()->GetLayoutManager()->DeletePanel(pane);
}
