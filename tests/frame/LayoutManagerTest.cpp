#include <sys/wait.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "FrameTestSupport.h"
#include "Component.h"
#include "QuorrelView.h"
#include "core/TextUtf.h"
#include "support/ActiveWindow.h"
#include "support/LogCapture.h"
#include "xml/UIState.h"

namespace {
int XmlLint(const std::wstring& path) {
    const std::string command = "timeout 20 xmllint --noout '" + ZRN_WideToUtf8(path) + "' 2>/dev/null";
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
std::wstring& LayoutFile() {
    return ZRN_SettingsQuorrel::GetInstance().m_layoutFile.Value();
}
void WriteText(const std::wstring& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(ZRN_WideToUtf8(path)).parent_path());
    TempFolder::WriteAll(path, text);
}
}  // namespace

class LayoutManagerGui : public FrameFixture {};

TEST_F(LayoutManagerGui, AFirstConnectionBuildsTheFactoryLayoutThatTheDisconnectionSaves) {
    m_frame->show();
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    ConnectFully();
    EXPECT_EQ(PanelComponents(),
              (std::vector<std::wstring>{L"Dialog_Lens", L"Dialog_Properties", L"Dialog_Install", L"Dialog_Video",
                                         L"Dialog_Advanced", L"Dialog_PanTiltJoystick", L"Dialog_Log", L"Dialog_Setup",
                                         L"Dialog_Tour", L"Dialog_Exposure"}));
    const std::wstring defaultPath = m_userFolder + L"/Default.xml";
    EXPECT_EQ(LayoutFile(), defaultPath);
    EXPECT_FALSE(std::filesystem::exists(ZRN_WideToUtf8(defaultPath)));
    Disconnect();
    ASSERT_TRUE(std::filesystem::exists(ZRN_WideToUtf8(defaultPath)));
    EXPECT_EQ(XmlLint(defaultPath), 0);
    const std::string first = TempFolder::ReadAll(defaultPath);
    // The toolbars sit side by side in the top dock site.
    EXPECT_NE(first.find("<dockedbar>StandardToolBar</dockedbar>"), std::string::npos);
    EXPECT_LT(first.find("<dockedbar>StandardToolBar</dockedbar>"), first.find("<dockedbar>TourPresetToolBar</dockedbar>"));

    // Loaded and saved again, the file keeps its bytes (the file date aside).
    ConnectFully();
    EXPECT_EQ(Panels()->GetPanelCount(), 10u);
    ASSERT_EQ(Layouts()->SaveCurrentLayout(), ZRN_STATUS_OK);
    const std::string second = TempFolder::ReadAll(defaultPath);
    auto body = [](const std::string& text) { return text.substr(text.find("<userinterface>")); };
    EXPECT_EQ(body(second), body(first));
}

// The dock area sizes a docked pane from its host: the host's hint is what fits its component.
TEST_F(LayoutManagerGui, DockedPanelsOpenAtTheSizeOfTheirComponent) {
    m_frame->show();
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    Settle();
    ASSERT_EQ(PanelComponents(), (std::vector<std::wstring>{L"Dialog_Connect", L"Dialog_Log"}));
    for (size_t i = 0; i < Panels()->GetPanelCount(); ++i) {
        ZRN_BasePane* pane = Panels()->GetPanel(i).pane;
        const QSize component = pane->GetHost()->GetComponents().front()->GetSize();
        ASSERT_GT(component.height(), 0);
        EXPECT_TRUE(pane->isVisible());
        EXPECT_GE(pane->GetHost()->height(), component.height()) << ZRN_WideToUtf8(pane->GetName());
    }
}

TEST_F(LayoutManagerGui, TheListShowsBothFoldersAndCopiesFactoryLayoutsWhenUsed) {
    m_frame->show();
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    ConnectFully();
    ASSERT_EQ(Layouts()->SaveCurrentLayout(), ZRN_STATUS_OK);
    const std::string good = TempFolder::ReadAll(LayoutFile());
    WriteText(m_programFolder + L"/Default.xml", good);
    WriteText(m_programFolder + L"/Factory.xml", good);
    WriteText(m_programFolder + L"/Odd:name?.xml", good);
    WriteText(m_userFolder + L"/Mine.xml", good);
    WriteText(m_userFolder + L"/Broken.xml", "<?xml version=\"1.0\"?><nothing/>");
    std::vector<std::pair<std::wstring, bool>> listed;
    for (const ZRN_LayoutRecord& record : Layouts()->GetLayouts()) listed.emplace_back(record.name, record.factory);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::pair<std::wstring, bool>>{
                          {L"Broken", false}, {L"Factory", true}, {L"Mine", false}, {L"Odd:name?", true}}));
    auto indexOf = [this](const wchar_t* name) {
        const auto& layouts = Layouts()->GetLayouts();
        for (size_t i = 0; i < layouts.size(); ++i) {
            if (layouts[i].name == name) return static_cast<int32_t>(i);
        }
        return -1;
    };

    // A factory-only layout is copied into the user's folder on selection, its odd characters
    // replaced, and is listed once from then on; reverting copies it again over the user's copy.
    ASSERT_EQ(Layouts()->SelectLayout(indexOf(L"Odd:name?")), ZRN_STATUS_OK);
    EXPECT_EQ(LayoutFile(), m_userFolder + L"/Odd_name_.xml");
    EXPECT_EQ(TempFolder::ReadAll(LayoutFile()), good);
    EXPECT_EQ(Layouts()->GetLayouts().size(), 4u);
    ASSERT_EQ(Layouts()->SelectLayout(indexOf(L"Factory")), ZRN_STATUS_OK);
    EXPECT_EQ(LayoutFile(), m_userFolder + L"/Factory.xml");
    EXPECT_EQ(TempFolder::ReadAll(LayoutFile()), good);
    TempFolder::WriteAll(LayoutFile(), "changed");
    EXPECT_TRUE(Layouts()->CanRevert());
    ASSERT_EQ(Layouts()->RevertCurrentLayout(), ZRN_STATUS_OK);
    EXPECT_EQ(TempFolder::ReadAll(LayoutFile()), good);

    EXPECT_EQ(Layouts()->SelectLayout(99), ZRN_STATUS_INVALID_PARAMETER);

    // A layout that does not read leaves the panels and the current file as they were, and the
    // next save writes the good layout into the good file.
    ASSERT_EQ(Layouts()->SelectLayout(indexOf(L"Mine")), ZRN_STATUS_OK);
    const std::vector<std::wstring> panels = PanelComponents();
    ZRN_BasePane* firstPane = Panels()->GetPanel(0).pane;
    EXPECT_NE(Layouts()->SelectLayout(indexOf(L"Broken")), ZRN_STATUS_OK);
    EXPECT_EQ(PanelComponents(), panels);
    EXPECT_EQ(Panels()->GetPanel(0).pane, firstPane);
    EXPECT_EQ(LayoutFile(), m_userFolder + L"/Mine.xml");
    EXPECT_TRUE(m_frame->updatesEnabled());
    Disconnect();
    EXPECT_NE(TempFolder::ReadAll(m_userFolder + L"/Mine.xml").find("Dialog_Exposure"), std::string::npos);
}

// A layout whose grid no screen shows is refused with its reason in the log, and the layout in use
// stays: its panels, its file and what the next save writes.
TEST_F(LayoutManagerGui, AHostileLayoutIsRefusedAndThePreviousOneStays) {
    m_frame->show();
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    ConnectFully();
    const std::string factory =
        TempFolder::ReadAll(ZRN_Utf8ToWide(std::string(ZRN_SOURCE_DIR) + "/quorrel/Layout/Factory Default.xml"));
    const std::wstring good = m_userFolder + L"/Good.xml";
    WriteText(good, factory);
    ASSERT_EQ(Layouts()->LoadLayout(good), ZRN_STATUS_OK);
    const std::vector<std::wstring> panels = PanelComponents();
    for (const char* cell : {"<column>2147483647</column>", "<column>69999</column><row>69999</row>",
                             "<column>200000</column>"}) {
        SCOPED_TRACE(cell);
        std::string hostile = factory;
        const size_t at = hostile.find("<column>0</column>");
        ASSERT_NE(at, std::string::npos);
        hostile.replace(at, std::strlen("<column>0</column>"), cell);
        const std::wstring path = m_userFolder + L"/Hostile.xml";
        WriteText(path, hostile);
        LogCapture log;
        EXPECT_EQ(Layouts()->LoadLayout(path), ZRN_STATUS_FILE_INVALID_FORMAT);
        EXPECT_EQ(log.Count(L"lies outside the 32 x 32 cells of a layout"), 1u);
        EXPECT_EQ(PanelComponents(), panels);
        EXPECT_EQ(LayoutFile(), good);
    }
    Disconnect();
    EXPECT_NE(TempFolder::ReadAll(good).find("Dialog_Exposure"), std::string::npos);
}

// A layout whose panel has a component in the last row a layout file takes: a component added from
// the panel's menu would go to the row after it, which no load takes. It is refused with its reason
// in the log, and the layout saved afterwards loads again with the panels it showed.
TEST_F(LayoutManagerGui, AComponentBeyondTheCellsOfALayoutIsNotAddedSoTheSavedLayoutLoads) {
    m_frame->show();
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    ConnectFully();
    std::string layout =
        TempFolder::ReadAll(ZRN_Utf8ToWide(std::string(ZRN_SOURCE_DIR) + "/quorrel/Layout/Factory Default.xml"));
    const size_t cell = layout.find("<row>0</row>");
    ASSERT_NE(cell, std::string::npos);
    layout.replace(cell, std::strlen("<row>0</row>"), "<row>31</row>");
    const std::wstring path = m_userFolder + L"/Last row.xml";
    WriteText(path, layout);
    ASSERT_EQ(Layouts()->LoadLayout(path), ZRN_STATUS_OK);
    ZRN_ComponentHost* host = Panels()->GetPanel(0).pane->GetHost();
    ASSERT_EQ(host->GetComponents().size(), 1u);
    ASSERT_EQ(host->GetComponents().front()->GetRow(), 31);
    const auto entries = ZRN_ComponentHost::GetRegistryEntries();
    int32_t exposure = 0;
    for (size_t n = 0; n < entries.size(); ++n)
        if (entries[n]->name == std::wstring(L"Dialog_Exposure"))
            exposure = ZRN_ComponentHost::ZRN_ID_COMPONENT_FIRST + static_cast<int32_t>(n);
    ASSERT_NE(exposure, 0);
    const std::vector<std::wstring> panels = PanelComponents();
    LogCapture log;
    EXPECT_TRUE(host->ExecuteIfEnabled(exposure, true));
    EXPECT_EQ(log.Count(L"lies outside the 32 x 32 cells of a layout"), 1u);
    EXPECT_EQ(host->GetComponents().size(), 1u);
    ASSERT_EQ(Layouts()->SaveCurrentLayout(), ZRN_STATUS_OK);
    EXPECT_EQ(Layouts()->LoadLayout(path), ZRN_STATUS_OK);
    EXPECT_EQ(PanelComponents(), panels);
    EXPECT_EQ(Panels()->GetPanel(0).pane->GetHost()->GetComponents().size(), 1u);
}

namespace {
// What a layout file holds apart from the file date and the places of the bars: its panels with
// their components, and the main view.
std::string PanelsOf(const std::string& file) {
    const size_t begin = file.find("<panelmanager>");
    const size_t end = file.find("</userinterface>");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return file.substr(begin, end - begin);
}
size_t PanelCountOf(const std::string& file) {
    size_t count = 0;
    for (size_t at = file.find("<panel>"); at != std::string::npos; at = file.find("<panel>", at + 1)) ++count;
    return count;
}
}  // namespace

// From a fresh profile: "Factory Default" chosen at the first start, a camera connecting,
// Layout > Disconnected, Layout > Factory Default, and the same again with panels added. Every
// switch shows the layout chosen, the connection's end keeps it, and every layout file keeps what
// it showed: none is written with a layout it never showed.
TEST_F(LayoutManagerGui, SwitchingLayoutsShowsThemAndKeepsTheirFiles) {
    for (const char* name : {"Factory Default.xml", "Disconnected.xml"}) {
        std::filesystem::copy_file(std::string(ZRN_SOURCE_DIR "/quorrel/Layout/") + name,
                                   ZRN_WideToUtf8(m_programFolder) + "/" + name);
    }
    const std::wstring factory = m_userFolder + L"/Factory Default.xml";
    const std::wstring disconnected = m_userFolder + L"/Disconnected.xml";
    const std::string shipped = TempFolder::ReadAll(m_programFolder + L"/Factory Default.xml");
    const std::string shippedDisconnected = TempFolder::ReadAll(m_programFolder + L"/Disconnected.xml");
    ASSERT_EQ(PanelCountOf(shipped), 10u);
    auto indexOf = [this](const wchar_t* name) {
        const auto& layouts = Layouts()->GetLayouts();
        for (size_t i = 0; i < layouts.size(); ++i) {
            if (layouts[i].name == name) return static_cast<int32_t>(i);
        }
        return -1;
    };
    auto visiblePanels = [this] {
        size_t visible = 0;
        for (size_t i = 0; i < Panels()->GetPanelCount(); ++i)
            visible += Panels()->GetPanel(i).pane->isVisible() ? 1 : 0;
        return visible;
    };
    const std::vector<std::wstring> factoryPanels = {
        L"Dialog_Lens",  L"Dialog_Properties", L"Dialog_Install", L"Dialog_Video", L"Dialog_Advanced",
        L"Dialog_PanTiltJoystick", L"Dialog_Log", L"Dialog_Setup", L"Dialog_Tour", L"Dialog_Exposure"};

    // The choice of the first-start box; the camera is current while it still connects.
    LayoutFile() = factory;
    m_frame->show();
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    ZRN_Camera* camera = Connect();
    Settle();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Layouts()->SelectLayout(indexOf(L"Disconnected")), ZRN_STATUS_OK);
        Settle();
        EXPECT_EQ(LayoutFile(), disconnected);
        EXPECT_EQ(PanelComponents(), (std::vector<std::wstring>{L"Dialog_Connect", L"Dialog_Log"}));
        EXPECT_EQ(visiblePanels(), 2u);
        if (std::filesystem::exists(ZRN_WideToUtf8(factory))) {
            EXPECT_EQ(PanelCountOf(TempFolder::ReadAll(factory)), round == 0 ? 10u : 12u);
        }
        ASSERT_EQ(Layouts()->SelectLayout(indexOf(L"Factory Default")), ZRN_STATUS_OK);
        Settle();
        EXPECT_EQ(LayoutFile(), factory);
        std::vector<std::wstring> expected = factoryPanels;
        if (round == 1) {
            expected.push_back(L"Dialog_Connect");
            expected.push_back(L"Dialog_Status");
        }
        EXPECT_EQ(PanelComponents(), expected);
        EXPECT_EQ(visiblePanels(), round == 0 ? 3u : 5u);
        if (round == 0) {
            // The connection ends while the chosen layout shows: it stays, and takes two panels,
            // one docked and one floating as Create Panel makes it.
            Open(camera, 2, 0);
            Open(camera, 3, 0);
            EXPECT_EQ(PanelComponents(), factoryPanels);
            ASSERT_EQ(Layouts()->CreateComponentPanel(L"Dialog_Connect", 131, ZRN_MainFrame::ZRN_ID_DOCKBAR_RIGHT,
                                                      true, false, true),
                      ZRN_STATUS_OK);
            ZRN_BasePane* floating = nullptr;
            ASSERT_EQ(Layouts()->CreatePanel(floating, ZRN_MainFrame::ZRN_ID_DOCKBAR_FLOAT, true), ZRN_STATUS_OK);
            floating->SetName(L"Mine");
            ASSERT_EQ(floating->GetHost()->AddComponent(L"Dialog_Status", 0, 0, 100, 100, 1), ZRN_STATUS_OK);
            Settle();
        }
    }
    Disconnect();
    const std::string saved = TempFolder::ReadAll(factory);
    EXPECT_EQ(PanelCountOf(saved), 12u);
    EXPECT_NE(saved.find("<name>Mine</name>"), std::string::npos);
    // The disconnected layout was shown twice and changed in nothing: its panels are the shipped ones.
    EXPECT_EQ(PanelsOf(TempFolder::ReadAll(disconnected)), PanelsOf(shippedDisconnected));
    // The shipped files themselves are never written.
    EXPECT_EQ(TempFolder::ReadAll(m_programFolder + L"/Factory Default.xml"), shipped);
    EXPECT_EQ(TempFolder::ReadAll(m_programFolder + L"/Disconnected.xml"), shippedDisconnected);
}

TEST_F(LayoutManagerGui, TheShippedLayoutsLoad) {
    struct Case {
        const char* file;
        size_t panels;
        size_t visible;
    };
    const Case cases[] = {{"Factory Default.xml", 10, 3}, {"Disconnected.xml", 2, 2}};
    m_frame->show();
    for (const Case& c : cases) {
        const std::wstring path = ZRN_Utf8ToWide(std::string(ZRN_SOURCE_DIR "/quorrel/Layout/") + c.file);
        ASSERT_EQ(Layouts()->LoadLayout(path), ZRN_STATUS_OK) << c.file;
        Settle();
        ASSERT_EQ(Panels()->GetPanelCount(), c.panels) << c.file;
        size_t visible = 0;
        for (size_t i = 0; i < c.panels; ++i) visible += Panels()->GetPanel(i).pane->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, c.visible) << c.file;
    }
}

// The component that has the keyboard focus when the camera goes is written as the default panel
// and gets the focus again when the layout is loaded, both in a pane and in the main view. It reads
// the display's input focus, which another test's window could take: no other test runs beside it.
class LayoutManagerFocusScreenGui : public FrameFixture {};

TEST_F(LayoutManagerFocusScreenGui, TheFocusedComponentIsKeptAsTheDefaultPanel) {
    const bool inMainView[] = {false, true};
    m_frame->show();
    ASSERT_TRUE(MakeActiveWindow(m_frame.get()));
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    for (const bool mainView : inMainView) {
        SCOPED_TRACE(mainView ? "main view" : "pane");
        ConnectFully();
        ZRN_ComponentHost* host = nullptr;
        if (mainView) {
            host = Layouts()->GetMainView()->GetComponentHost();
            if (!host->HasComponent(L"Dialog_Status")) {
                ASSERT_EQ(host->AddComponent(L"Dialog_Status", 0, 0, 100, 100, 1), ZRN_STATUS_OK);
            }
            Layouts()->GetMainView()->ShowComponents();
            host->ActivateComponent(L"Dialog_Status");
        } else {
            ASSERT_EQ(Layouts()->ShowComponent(L"Dialog_Tour", 277, ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, false),
                      ZRN_STATUS_OK);
            for (size_t i = 0; i < Panels()->GetPanelCount(); ++i) {
                if (Panels()->GetPanel(i).pane->GetHost()->HasComponent(L"Dialog_Tour"))
                    host = Panels()->GetPanel(i).pane->GetHost();
            }
            ASSERT_NE(host, nullptr);
        }
        Settle();
        const wchar_t* focused = mainView ? L"Dialog_Status" : L"Dialog_Tour";
        ASSERT_NE(host->GetFocusedComponent(), nullptr);
        const std::wstring uniqueId = host->GetUniqueId();
        Disconnect();
        const std::string saved = TempFolder::ReadAll(LayoutFile());
        EXPECT_NE(saved.find("uniqueid=\"" + ZRN_WideToUtf8(uniqueId) + "\" component=\"" + ZRN_WideToUtf8(focused)),
                  std::string::npos)
            << saved.substr(0, 400);

        // Back on the next connection: the layout is read again and the focus returns.
        ConnectFully();
        Settle();
        host = nullptr;
        if (mainView) {
            host = Layouts()->GetMainView()->GetComponentHost();
        } else {
            for (size_t i = 0; i < Panels()->GetPanelCount(); ++i) {
                if (Panels()->GetPanel(i).pane->GetHost()->HasComponent(L"Dialog_Tour"))
                    host = Panels()->GetPanel(i).pane->GetHost();
            }
        }
        ASSERT_NE(host, nullptr);
        ASSERT_NE(host->GetFocusedComponent(), nullptr);
        EXPECT_EQ(host->GetFocusedComponent()->GetName(), focused);
        Disconnect();
    }
}

// A layout file refused at its import is told with its reason in the box: while a camera is
// connected the log records nothing, so the box is where the user reads why.
TEST_F(LayoutManagerGui, ARefusedImportTellsItsReasonInTheBoxWhileTheLogRecordsNothing) {
    m_frame->show();
    ASSERT_EQ(m_frame->RestorePlacementAndLayout(), ZRN_STATUS_OK);
    ConnectFully();
    std::string layout =
        TempFolder::ReadAll(ZRN_Utf8ToWide(std::string(ZRN_SOURCE_DIR) + "/quorrel/Layout/Factory Default.xml"));
    const size_t lens = layout.find("<id>Dialog_Lens</id>");
    ASSERT_NE(lens, std::string::npos);
    const size_t at = layout.find("<column>0</column>", lens);
    ASSERT_NE(at, std::string::npos);
    layout.replace(at, std::strlen("<column>0</column>"), "<column>40</column>");
    const std::wstring path = m_home.WidePath() + L"/Wide.xml";
    WriteText(path, layout);
    LogCapture log;
    log.Log().SetFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
    m_hooks.boxes.clear();
    m_hooks.fileAnswers.push_back(path);
    EXPECT_TRUE(m_frame->ExecuteCommand(33175));
    log.Log().ClearFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
    ASSERT_EQ(m_hooks.boxes.size(), 1u);
    const std::wstring& box = m_hooks.boxes[0].text;
    EXPECT_EQ(box.rfind(L"An error occurred while importing the layout file:\n\nZRN_STATUS_FILE_INVALID_FORMAT\n\n", 0), 0u)
        << ZRN_WideToUtf8(box);
    EXPECT_NE(box.find(L"'Dialog_Lens' at (40, 0) lies outside the 32 x 32 cells of a layout."), std::wstring::npos)
        << ZRN_WideToUtf8(box);
    EXPECT_EQ(log.Count(L"lies outside"), 0u) << "the muted log recorded the reason";
    EXPECT_FALSE(std::filesystem::exists(ZRN_WideToUtf8(m_userFolder + L"/Wide.xml")));
}
