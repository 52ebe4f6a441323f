// Layouts and panels of the controller as a technician uses them, through the program's own
// start-up and connected to the maker's far camera: layouts switched from the Layout menu keep
// their panels and their files, and Copy Panel Layout and Paste Panel go through the display's
// clipboard from a docked and from a floating pane.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "platform/ui/CommandBinder.h"
#include "support/ActiveWindow.h"
#include "support/FileSizeLimit.h"
#include "zov/ZovTestSupport.h"

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The panels of a layout file, and its part after the bars' places (panels and main view).
size_t LayoutPanelCount(const std::string& file) {
    size_t count = 0;
    for (size_t at = file.find("<panel>"); at != std::string::npos; at = file.find("<panel>", at + 1)) ++count;
    return count;
}
std::string LayoutPanelPart(const std::string& file) {
    const size_t begin = file.find("<panelmanager>");
    const size_t end = file.find("</userinterface>");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return file.substr(begin, end - begin);
}

// The controller started with "Factory Default" as its first-start answer and connected on the
// Connection panel to tests/peers/zov_camera.py over UDP.
class ShellE2eFixture : public QuorrelE2eFixture {
protected:
    void SetUp() override {
        QuorrelE2eFixture::SetUp();
        ASSERT_TRUE(m_far.Start({"--item", "16=s:Gate camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-55",
                                 "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"}));
        StartProgram(L"Factory Default");
        ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
    }

    std::string UserLayout(const char* file) const { return m_home.Path() + "/data/ZOV/Layout/" + file; }
    static std::string ShippedLayout(const char* file) {
        return QCoreApplication::applicationDirPath().toStdString() + "/Layout/" + file;
    }
    QMenu* TopMenu(const QString& title) const {
        for (QAction* action : Frame()->menuBar()->actions())
            if (action->menu() && action->text() == title) return action->menu();
        return nullptr;
    }
    // Layout > the layout of that name, as the menu offers it when it opens.
    void ChooseLayout(const QString& name) {
        QMenu* menu = TopMenu(QStringLiteral("L&ayout"));
        ASSERT_NE(nullptr, menu);
        emit menu->aboutToShow();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == name) chosen = action;
        ASSERT_NE(nullptr, chosen) << name.toStdString();
        ASSERT_TRUE(chosen->isEnabled());
        chosen->trigger();
        QTest::qWait(50);
    }
    ZRN_PanelManager* Panels() const { return Frame()->GetLayoutManager()->GetPanelManager(); }
    ZRN_BasePane* PaneHolding(const wchar_t* component) const {
        for (size_t i = 0; i < Panels()->GetPanelCount(); ++i)
            if (Panels()->GetPanel(i).pane->GetHost()->HasComponent(component)) return Panels()->GetPanel(i).pane;
        return nullptr;
    }

    zovtest::FarZovCamera m_far;
};

// Answers the next file dialog that opens with the path, as a user who picks that file and
// presses Open.
class FileDialogPicker {
public:
    explicit FileDialogPicker(const QString& path) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (m_done || !dialog || !dialog->isVisible()) return;
            m_picked = true;
            dialog->selectFile(path);
            // The dialog enables Open once its file system model has looked at the folder, which
            // the model's own thread does: on a loaded machine pinned to two cores that took more
            // than 5 s. Every file the tests pick exists, so the bound is only there so that a
            // dialog that never takes the file ends the test instead of hanging it.
            if (!m_seen.isValid()) m_seen.start();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
            if (open && open->isEnabled()) {
                m_done = true;
                open->click();
            } else if (m_seen.elapsed() > kMaxWaitMs) {
                m_done = true;
                dialog->reject();
            }
        });
        m_timer.start(20);
    }
    bool Picked() const { return m_picked; }

private:
    static constexpr qint64 kMaxWaitMs = 60000;
    QTimer m_timer;
    QElapsedTimer m_seen;
    bool m_picked = false;
    bool m_done = false;
};

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = FileText(entry.path().string());
    return files;
}
std::string NamesAndSizes(const std::map<std::string, std::string>& files) {
    std::string all;
    for (const auto& [name, bytes] : files) all += "[" + name + ", " + std::to_string(bytes.size()) + " bytes]";
    return all;
}

}  // namespace

class LayoutSwitchE2e : public ShellE2eFixture {};

// Layout > Disconnected and Layout > Factory Default, twice, with a panel that File > Connect
// added to the factory layout in between: each switch shows its layout, the added panel stays
// with its layout, and the files hold what was shown.
TEST_F(LayoutSwitchE2e, SwitchingFromTheMenuKeepsEveryLayoutAndItsPanels) {
    const std::set<std::wstring> factory = ShownPanels();
    ASSERT_TRUE(factory.count(L"Dialog_Lens") && factory.count(L"Dialog_Exposure") && factory.count(L"Dialog_Log"));
    const std::string shippedFactory = FileText(ShippedLayout("Factory Default.xml"));
    const std::string shippedDisconnected = FileText(ShippedLayout("Disconnected.xml"));
    ASSERT_EQ(10u, LayoutPanelCount(shippedFactory));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ChooseLayout(QStringLiteral("Disconnected"));
        EXPECT_EQ((std::set<std::wstring>{L"Dialog_Connect", L"Dialog_Log"}), ShownPanels());
        EXPECT_EQ(round == 0 ? 10u : 11u, LayoutPanelCount(FileText(UserLayout("Factory Default.xml"))));
        ChooseLayout(QStringLiteral("Factory Default"));
        std::set<std::wstring> expected = factory;
        if (round == 1) expected.insert(L"Dialog_Connect");
        EXPECT_EQ(expected, ShownPanels());
        if (round == 0) {
            ASSERT_TRUE(Frame()->ExecuteCommand(32771));  // File > Connect
            QTest::qWait(50);
            EXPECT_TRUE(ShownPanels().count(L"Dialog_Connect"));
        }
    }
    EXPECT_TRUE(m_boxes->Texts().empty()) << QString::fromStdWString(m_boxes->Texts().front()).toStdString();
    DisconnectAndExpectIdle();
    const std::string saved = FileText(UserLayout("Factory Default.xml"));
    EXPECT_EQ(11u, LayoutPanelCount(saved));
    EXPECT_NE(std::string::npos, saved.find("<id>Dialog_Connect</id>"));
    EXPECT_EQ(LayoutPanelPart(shippedDisconnected), LayoutPanelPart(FileText(UserLayout("Disconnected.xml"))));
    EXPECT_EQ(shippedFactory, FileText(ShippedLayout("Factory Default.xml")));
    EXPECT_EQ(shippedDisconnected, FileText(ShippedLayout("Disconnected.xml")));
}

// The panels' context menus act on the pane that holds the keyboard focus: no other test runs
// beside these.
class PanelScreenFixture : public ShellE2eFixture {
protected:
    // Right-clicks the host and chooses the item with the command id from the menu that opens.
    void ChooseFromMenu(ZRN_ComponentHost* host, int32_t id) {
        const QPoint middle = host->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, middle, host->mapToGlobal(middle));
        QApplication::sendEvent(host, &event);
        QMenu* menu = host->GetContextMenu();
        ASSERT_NE(nullptr, menu);
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (ZRN_CommandBinder::GetCommandId(action) == id) item = action;
        ASSERT_NE(nullptr, item) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
        emit menu->triggered(item);
        menu->close();
        QTest::qWait(50);
    }
    static int32_t ComponentItem(const wchar_t* name) {
        const auto entries = ZRN_ComponentHost::GetRegistryEntries();
        for (size_t n = 0; n < entries.size(); ++n)
            if (entries[n]->name == name) return ZRN_ComponentHost::ZRN_ID_COMPONENT_FIRST + static_cast<int32_t>(n);
        return 0;
    }
    std::vector<std::wstring> ComponentsOf(ZRN_BasePane* pane) const {
        std::vector<std::wstring> names;
        for (ZRN_Component* component : pane->GetHost()->GetComponents()) names.push_back(component->GetName());
        return names;
    }
    // Every panel's components, in the panel manager's order.
    std::vector<std::vector<std::wstring>> AllPanels() const {
        std::vector<std::vector<std::wstring>> all;
        for (size_t i = 0; i < Panels()->GetPanelCount(); ++i) all.push_back(ComponentsOf(Panels()->GetPanel(i).pane));
        return all;
    }
    // Layout > Paste Panel: the pane it added, or null.
    ZRN_BasePane* PastePanel() {
        const size_t before = Panels()->GetPanelCount();
        EXPECT_TRUE(Frame()->ExecuteIfEnabled(33151, true));
        QTest::qWait(50);
        if (Panels()->GetPanelCount() != before + 1) return nullptr;
        return Panels()->GetPanel(before).pane;
    }
    // Layout > Create Panel..., the name typed into the box that asks for it and Enter pressed:
    // the pane it added, or null.
    ZRN_BasePane* CreatePanel(const QString& name) {
        const size_t before = Panels()->GetPanelCount();
        bool typed = false;
        {
            TextBoxTypist typist(name);
            EXPECT_TRUE(Frame()->ExecuteIfEnabled(33141, true));
            typed = typist.Typed();
        }
        EXPECT_TRUE(typed) << "no box asked for the panel's name";
        // The main window takes the focus back from the box that closed.
        EXPECT_TRUE(Until([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        static_cast<void>(QTest::qWaitForWindowActive(Frame(), 2000));
        QTest::qWait(50);
        if (Panels()->GetPanelCount() != before + 1) return nullptr;
        return Panels()->GetPanel(before).pane;
    }
    // Makes the floating pane the active window, and waits until it stays so: the main window
    // may still be taking the focus back from a box that just closed.
    static bool ActivatePane(ZRN_BasePane* pane) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!MakeActiveWindow(pane)) continue;
            QTest::qWait(200);
            if (QApplication::activeWindow() == pane) return true;
        }
        return false;
    }
    // Right-clicks the pane's title bar: the menu that opens, shown.
    QMenu* OpenCaptionMenu(ZRN_BasePane* pane) {
        const QPoint caption(pane->width() / 2, pane->fontMetrics().height() / 2 + 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, caption, pane->mapToGlobal(caption));
        QApplication::sendEvent(pane, &event);
        QMenu* menu = pane->GetHost()->GetContextMenu();
        if (!menu || !QTest::qWaitForWindowExposed(menu, 5000)) return nullptr;
        return menu;
    }
    // The menu's item that carries the command id, or null.
    static QAction* ItemOf(const QMenu* menu, int32_t id) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && ZRN_CommandBinder::GetCommandId(action) == id) return action;
        return nullptr;
    }
    // Moves the mouse down the menu onto the item and clicks it: a menu takes no click before the
    // mouse has moved on it.
    static void ClickItem(QMenu* menu, QAction* item) {
        ASSERT_NE(nullptr, item);
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        const QPoint at = menu->actionGeometry(item).center();
        constexpr int kSteps = 10;
        for (int step = 1; step <= kSteps; ++step) {
            QTest::mouseMove(menu, QPoint(at.x(), at.y() * step / kSteps));
            QTest::qWait(5);
        }
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    }
};

class PanelClipboardScreenE2e : public PanelScreenFixture {};
class PanelMenuScreenE2e : public PanelScreenFixture {};

TEST_F(PanelClipboardScreenE2e, CopyPanelLayoutAndPastePanelFromADockedAndAFloatingPane) {
    ASSERT_TRUE(MakeActiveWindow(Frame()));
    ZRN_BasePane* lens = PaneHolding(L"Dialog_Lens");
    ASSERT_NE(nullptr, lens);
    ASSERT_FALSE(lens->isFloating());
    ChooseFromMenu(lens->GetHost(), 33147);  // Copy Panel Layout
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("<id>Dialog_Lens</id>")));
    ZRN_BasePane* pasted = PastePanel();
    ASSERT_NE(nullptr, pasted) << "Paste Panel added no panel";
    EXPECT_TRUE(pasted->isVisible());
    EXPECT_TRUE(pasted->isFloating());
    EXPECT_EQ(std::vector<std::wstring>{L"Dialog_Lens"}, ComponentsOf(pasted));
    EXPECT_NE(lens->GetHost()->GetUniqueId(), pasted->GetHost()->GetUniqueId());
    EXPECT_EQ(lens->windowTitle() + QStringLiteral(" (2)"), pasted->windowTitle());

    // In the floating pane: a component added from its own menu, then its layout copied and
    // pasted as a panel of its own.
    pasted->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == pasted, 5000);
    ChooseFromMenu(pasted->GetHost(), ComponentItem(L"Dialog_Exposure"));
    EXPECT_EQ((std::vector<std::wstring>{L"Dialog_Lens", L"Dialog_Exposure"}), ComponentsOf(pasted));
    ChooseFromMenu(pasted->GetHost(), 33147);
    ZRN_BasePane* second = PastePanel();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ((std::vector<std::wstring>{L"Dialog_Lens", L"Dialog_Exposure"}), ComponentsOf(second));
    EXPECT_EQ(lens->windowTitle() + QStringLiteral(" (3)"), second->windowTitle());
    EXPECT_TRUE(m_boxes->Texts().empty()) << QString::fromStdWString(m_boxes->Texts().front()).toStdString();

    // Text that is no panel, and an empty clipboard: nothing is added and nothing goes.
    const auto panels = AllPanels();
    for (const QString& text : {QStringLiteral("rtsp://127.0.0.1/not-a-panel"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        if (text.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(text);
        EXPECT_EQ(nullptr, PastePanel());
        EXPECT_EQ(panels, AllPanels());
    }
}

// Layout > Create Panel... "P1" with a component, Copy Panel Layout from its menu, then Layout >
// Paste Panel twice: each copy shows under a name of its own, inside the screen and off the
// place of every other floating panel, whose title bar stays in sight.
TEST_F(PanelClipboardScreenE2e, PastedPanelsAreNamedAsCopiesAndPlacedApart) {
    ASSERT_TRUE(MakeActiveWindow(Frame()));
    ZRN_BasePane* original = CreatePanel(QStringLiteral("P1"));
    ASSERT_NE(nullptr, original) << "Create Panel added no panel";
    ASSERT_TRUE(ActivatePane(original));
    ChooseFromMenu(original->GetHost(), ComponentItem(L"Dialog_Exposure"));
    ChooseFromMenu(original->GetHost(), 33147);  // Copy Panel Layout
    std::vector<ZRN_BasePane*> shown{original};
    for (const QString& name : {QStringLiteral("P1 (2)"), QStringLiteral("P1 (3)")}) {
        SCOPED_TRACE(name.toStdString());
        ZRN_BasePane* copy = PastePanel();
        ASSERT_NE(nullptr, copy) << "Paste Panel added no panel";
        EXPECT_EQ(name, copy->windowTitle());
        EXPECT_EQ(std::vector<std::wstring>{L"Dialog_Exposure"}, ComponentsOf(copy));
        EXPECT_TRUE(copy->isVisible() && copy->isFloating());
        const QRect screen = copy->screen()->availableGeometry();
        const QRect place = copy->frameGeometry();
        EXPECT_TRUE(screen.contains(place)) << place.x() << "," << place.y() << " " << place.width() << "x"
                                            << place.height() << " is not all on the screen";
        const int caption = copy->fontMetrics().height();
        for (ZRN_BasePane* other : shown) {
            const QPoint apart = copy->pos() - other->pos();
            EXPECT_FALSE(std::abs(apart.x()) < caption && std::abs(apart.y()) < caption)
                << "lies on " << other->windowTitle().toStdString();
        }
        shown.push_back(copy);
    }
    EXPECT_EQ(QStringLiteral("P1"), original->windowTitle());
    EXPECT_TRUE(m_boxes->Texts().empty()) << QString::fromStdWString(m_boxes->Texts().front()).toStdString();
}

// Layout > Create Panel..., then a command from the new panel's caption menu that takes the panel
// away: Delete Panel, Hide Panel, and a layout switch, which deletes every panel of the layout
// (the Layout menu's own item put into the panel's menu). Each runs while the menu that chose it
// is still emitting its signal: the program goes on, and the layout saved at the end keeps what
// each command did.
TEST_F(PanelMenuScreenE2e, CommandsThatTakeThePanelAwayFromItsOwnMenu) {
    ASSERT_TRUE(MakeActiveWindow(Frame()));
    const struct {
        const char* name;
        const char* panel;
        int32_t command;  // 0: the Layout menu's item "Disconnected"
        bool saved;       // the panel is in the layout saved at the end
    } cases[] = {
        {"Delete Panel", "P1", 33144, false},
        {"Hide Panel", "P2", 33145, true},
        {"a layout switch", "P3", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_BasePane* pane = CreatePanel(QString::fromLatin1(c.panel));
        ASSERT_NE(nullptr, pane) << "Create Panel added no panel";
        ASSERT_TRUE(pane->isFloating() && pane->isVisible());
        EXPECT_EQ(QString::fromLatin1(c.panel), pane->windowTitle());
        ASSERT_TRUE(ActivatePane(pane));
        QMenu* menu = OpenCaptionMenu(pane);
        ASSERT_NE(nullptr, menu) << "no menu opened on the panel's caption";
        QAction* item = ItemOf(menu, c.command);
        if (c.command == 0) {
            QMenu* layouts = TopMenu(QStringLiteral("L&ayout"));
            ASSERT_NE(nullptr, layouts);
            emit layouts->aboutToShow();
            for (QAction* action : layouts->actions())
                if (action->text() == QStringLiteral("Disconnected")) item = action;
            ASSERT_NE(nullptr, item) << "no layout Disconnected";
            menu->addAction(item);
        }
        const QPointer<ZRN_BasePane> watched(pane);
        const QPointer<QMenu> watchedMenu(menu);
        // The menu's last receiver, after the command's: reached only while the menu lives on
        // once the command has returned (its own code then goes on with it).
        bool outlived = false;
        QObject::connect(menu, &QMenu::triggered, menu, [&outlived] { outlived = true; });
        ClickItem(menu, item);
        EXPECT_TRUE(outlived) << "the menu went while its command ran";
        QTest::qWait(100);
        EXPECT_TRUE(watchedMenu.isNull()) << "the menu stayed after its command";
        if (c.command == 33144) {
            EXPECT_TRUE(watched.isNull()) << "the panel stayed";
            for (size_t i = 0; i < Panels()->GetPanelCount(); ++i)
                EXPECT_NE(QString::fromLatin1(c.panel), Panels()->GetPanel(i).pane->windowTitle()) << "panel " << i;
        }
        if (c.command == 33145) {
            EXPECT_TRUE(watched && !watched->isVisible()) << "the panel still shows";
        }
        if (c.command == 0) {
            EXPECT_TRUE(watched.isNull()) << "the layout's panels stayed";
            EXPECT_EQ((std::set<std::wstring>{L"Dialog_Connect", L"Dialog_Log"}), ShownPanels());
            ChooseLayout(QStringLiteral("Factory Default"));
        }
    }
    EXPECT_TRUE(m_boxes->Texts().empty()) << QString::fromStdWString(m_boxes->Texts().front()).toStdString();
    DisconnectAndExpectIdle();
    const std::string saved = FileText(UserLayout("Factory Default.xml"));
    for (const auto& c : cases)
        EXPECT_EQ(c.saved, saved.find(std::string("<name>") + c.panel + "</name>") != std::string::npos) << c.name;
}

class LayoutImportE2e : public ShellE2eFixture {
protected:
    // Layout > Import Layout..., the file picked in the dialog that opens; Yes to the question
    // whether a layout of the same name is to be replaced when yes is set.
    void ImportLayout(const std::string& path, bool yes) {
        FileDialogPicker picker(QString::fromStdString(path));
        m_boxes->SetAnswerYes(yes);
        EXPECT_TRUE(Frame()->ExecuteIfEnabled(kImportLayout, true));
        m_boxes->SetAnswerYes(false);
        EXPECT_TRUE(picker.Picked()) << "no file dialog opened";
        EXPECT_TRUE(Until([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    }
    // The names the Layout menu lists.
    std::set<std::wstring> ListedLayouts() const {
        std::set<std::wstring> names;
        for (const ZRN_LayoutRecord& record : Frame()->GetLayoutManager()->GetLayouts()) names.insert(record.name);
        return names;
    }

    static constexpr int32_t kImportLayout = 33175;
    static constexpr int32_t kDiagnosticLog = 33188;
    TempFolder m_elsewhere;
};

// Layout > Import Layout with files a load refuses: one that is not XML, a well-formed layout with
// a panel at column 40, and a refused file named like the layout in use with Yes to "replace it?".
// Each is told in one box with its reason, and changes nothing on disk: the
// Layout folder keeps its files byte for byte (none added, none replaced), the Layout menu lists
// what it listed, and the layout in use stays on the screen. A layout that loads is still imported.
TEST_F(LayoutImportE2e, ARefusedLayoutFileChangesNothingOnDisk) {
    const std::string factory = FileText(ShippedLayout("Factory Default.xml"));
    std::string column40 = factory;
    const size_t cell = column40.find("<column>0</column>");
    ASSERT_NE(std::string::npos, cell);
    column40.replace(cell, std::strlen("<column>0</column>"), "<column>40</column>");
    const std::string notXml = "These are not the panels you are after.\n";
    const struct {
        const char* file;
        const std::string& text;
        bool replaces;  // named like the layout in use: the question comes and is answered Yes
        const wchar_t* reason;
    } cases[] = {
        {"Notes.xml", notXml, false, L"is not in the format expected of a layout file"},
        {"Column 40.xml", column40, false, L"'Dialog_Lens' at (40, 0) lies outside the 32 x 32 cells of a layout."},
        {"Factory Default.xml", notXml, true, L"is not in the format expected of a layout file"},
    };
    // The log keeps its lines while the camera is connected.
    ASSERT_TRUE(Frame()->ExecuteCommand(kDiagnosticLog));
    const std::string folder = m_home.Path() + "/data/ZOV/Layout";
    ASSERT_EQ(factory.size(), FileText(UserLayout("Factory Default.xml")).size()) << "the layout in use is not on disk";
    const std::map<std::string, std::string> before = FolderFiles(folder);
    const std::set<std::wstring> listed = ListedLayouts();
    const std::set<std::wstring> shown = ShownPanels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = m_elsewhere.Path() + "/" + c.file;
        TempFolder::WriteAll(ZRN_Utf8ToWide(path), c.text);
        m_boxes->Clear();
        ImportLayout(path, true);
        const std::vector<std::wstring> boxes = m_boxes->Texts();
        ASSERT_EQ(c.replaces ? 2u : 1u, boxes.size());
        EXPECT_NE(std::wstring::npos, boxes.back().find(L"ZRN_STATUS_FILE_INVALID_FORMAT"))
            << QString::fromStdWString(boxes.back()).toStdString();
        EXPECT_NE(std::wstring::npos, boxes.back().find(c.reason)) << QString::fromStdWString(boxes.back()).toStdString();
        const std::map<std::string, std::string> after = FolderFiles(folder);
        EXPECT_TRUE(before == after) << "before " << NamesAndSizes(before) << ", after " << NamesAndSizes(after);
        EXPECT_EQ(listed, ListedLayouts());
        EXPECT_EQ(shown, ShownPanels());
        EXPECT_EQ(1u, LogCount(std::wstring(L"Refused imported layout file '") + ZRN_Utf8ToWide(path)));
    }

    // A layout that loads goes into the folder and shows.
    const std::string good = m_elsewhere.Path() + "/Good one.xml";
    TempFolder::WriteAll(ZRN_Utf8ToWide(good), factory);
    m_boxes->Clear();
    ImportLayout(good, false);
    EXPECT_TRUE(m_boxes->Texts().empty()) << QString::fromStdWString(m_boxes->Texts().front()).toStdString();
    EXPECT_EQ(factory, FileText(UserLayout("Good one.xml")));
    EXPECT_TRUE(ListedLayouts().count(L"Good one"));
    // The factory layout's panels, the pad that the connection showed no longer among them.
    EXPECT_EQ((std::set<std::wstring>{L"Dialog_Exposure", L"Dialog_Lens", L"Dialog_Log"}), ShownPanels());
}

// A disk that takes no more (a file size limit on this process: writes past it fail as on a full
// disk) under Layout > Create New Layout with a copy of the layout in use, Layout > Import Layout
// under a new name and under the name of the layout in use with Yes to "replace it?", Layout >
// Revert to Default and Layout > Export Layout: each is told in a box that names the system's
// reason, and the Layout folder keeps its files byte for byte: none added (no empty file, no
// temporary file), none replaced, the menu lists what it listed and the layout in use stays on the
// screen. The save of the layout in use that each command makes first fails too: that is told
// once, in a box of its own.
class LayoutFullDiskE2e : public LayoutImportE2e {
protected:
    // Layout > Create New Layout, the name typed and Yes to copying the layout in use.
    void CreateLayoutFromCurrent(const QString& name) {
        TextBoxTypist typist(name);
        m_boxes->SetAnswerYes(true);
        EXPECT_TRUE(Frame()->ExecuteIfEnabled(kCreateNewLayout, true));
        m_boxes->SetAnswerYes(false);
        EXPECT_TRUE(typist.Typed()) << "no box asked for the layout's name";
        EXPECT_TRUE(Until([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    }
    // Layout > Export Layout..., the path typed into the save dialog that opens and accepted.
    void ExportLayout(const std::string& path) {
        bool answered = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (answered || !dialog || !dialog->isVisible()) return;
            answered = true;
            dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        timer.start(20);
        EXPECT_TRUE(Frame()->ExecuteIfEnabled(kExportLayout, true));
        EXPECT_TRUE(answered) << "no file dialog opened";
        EXPECT_TRUE(Until([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    }
    static constexpr int32_t kCreateNewLayout = 33168;
    static constexpr int32_t kRevertToDefault = 33059;
    static constexpr int32_t kExportLayout = 33176;
};

TEST_F(LayoutFullDiskE2e, ALayoutThatDoesNotFitOnTheDiskAddsAndReplacesNothingAndTheBoxSaysWhy) {
    ASSERT_TRUE(Frame()->ExecuteCommand(kDiagnosticLog));
    const std::string factory = FileText(ShippedLayout("Factory Default.xml"));
    const std::string newName = m_elsewhere.Path() + "/Neu.xml";
    const std::string sameName = m_elsewhere.Path() + "/Factory Default.xml";
    TempFolder::WriteAll(ZRN_Utf8ToWide(newName), factory);
    TempFolder::WriteAll(ZRN_Utf8ToWide(sameName), factory);
    const std::string folder = m_home.Path() + "/data/ZOV/Layout";
    const std::string exported = m_elsewhere.Path() + "/Exported.xml";
    const struct {
        const char* what;
        std::function<void()> command;
        std::wstring box;
        std::string file;  // the file the box names with the reason
    } cases[] = {
        {"Create New Layout with a copy", [&] { CreateLayoutFromCurrent(QStringLiteral("Voll")); },
         L"An error occurred while creating the new user interface layout:\n\n", folder + "/Voll.xml"},
        {"Import Layout under a new name", [&] { ImportLayout(newName, false); },
         L"An error occurred while importing the layout file:\n\n", folder + "/Neu.xml"},
        {"Import Layout over the layout in use", [&] { ImportLayout(sameName, true); },
         L"An error occurred while importing the layout file:\n\n", folder + "/Factory Default.xml"},
        {"Revert to Default", [&] { EXPECT_TRUE(Frame()->ExecuteIfEnabled(kRevertToDefault, true)); },
         L"An error occurred while restoring the current layout to it's default state:\n\n",
         folder + "/Factory Default.xml"},
        {"Export Layout", [&] { ExportLayout(exported); }, L"An error occurred while exporting the layout file:\n\n",
         exported},
    };
    ASSERT_GT(FileText(UserLayout("Factory Default.xml")).size(), 10000u) << "the layout in use is not on disk";
    const std::map<std::string, std::string> before = FolderFiles(folder);
    const std::set<std::wstring> listed = ListedLayouts();
    const std::set<std::wstring> shown = ShownPanels();
    // Every box of the test, kept as the boxes of each command are cleared.
    std::vector<std::wstring> all;
    const auto keepBoxes = [&] {
        all.insert(all.end(), m_boxes->Texts().begin(), m_boxes->Texts().end());
        m_boxes->Clear();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keepBoxes();
        {
            FileSizeLimit full(64);
            ASSERT_TRUE(full.IsSet());
            c.command();
        }
        std::wstring box;
        for (const std::wstring& text : m_boxes->Texts())
            if (text.rfind(c.box, 0) == 0) box = text;
        const std::wstring reason = L"'" + ZRN_Utf8ToWide(c.file) + L"' (File too large).";
        EXPECT_NE(std::wstring::npos, box.find(reason))
            << "boxes: " << m_boxes->Texts().size() << " "
            << (m_boxes->Texts().empty() ? "" : QString::fromStdWString(m_boxes->Texts().back()).toStdString());
        const std::map<std::string, std::string> after = FolderFiles(folder);
        EXPECT_TRUE(before == after) << "before " << NamesAndSizes(before) << ", after " << NamesAndSizes(after);
        EXPECT_EQ(listed, ListedLayouts());
        EXPECT_EQ(shown, ShownPanels());
    }
    EXPECT_FALSE(std::filesystem::exists(exported));
    // The layout in use that was not saved: one box, whichever command came to it first.
    const std::wstring notSaved = L"The user interface layout could not be saved to '" + ZRN_Utf8ToWide(folder) +
                                  L"/Factory Default.xml':\n\nFile too large.";
    const auto notSavedBoxes = [&] {
        return std::count_if(all.begin(), all.end(), [&](const std::wstring& text) { return text.rfind(notSaved, 0) == 0; });
    };
    EXPECT_TRUE(Until([&] {
        keepBoxes();
        return notSavedBoxes() > 0;
    }, 5000));
    EXPECT_EQ(1, notSavedBoxes());
}
