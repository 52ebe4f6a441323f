// Layouts and panels of the controller as a technician uses them, through the program's own
// start-up and connected to the maker's far camera: layouts switched from the Layout menu keep
// their panels and their files, and Copy Panel Layout and Paste Panel go through the display's
// clipboard from a docked and from a floating pane.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "platform/ui/CommandBinder.h"
#include "support/ActiveWindow.h"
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
        const std::wstring address = L"127.0.0.1:" + std::to_wstring(m_far.Port());
        ConnectOnPanel(1, L"Ethernet", address);
        ExpectOpen(address + L" ZOV/UDP");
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

// The context menus act on the pane that holds the keyboard focus, and the clipboard is the
// display's: no other test runs beside these.
class PanelClipboardScreenE2e : public ShellE2eFixture {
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
};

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
