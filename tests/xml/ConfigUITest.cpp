/*
 * Saves and loads layout files through ZRN_ConfigUI in temporary folders and checks the returned
 * statuses, the nodes each part keeps and the text on disk. Layout() wraps a test body in the
 * header and root that ZRN_XmlWriter itself produces, so a hand-written document has the same
 * envelope as a saved one. FocusPart serves as main view or panel manager, and its public fields
 * steer the focus it reports and whether its write fails. Checks of saved files also run the
 * external xmllint tool through the shell.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "core/TextUtf.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/ConfigUI.h"
#include "xml/UIState.h"
#include "xml/LayoutPartXml.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"
#include "XmlTestSupport.h"

namespace {

// A main view or panel manager that keeps its element and reports a focus when told to.
class FocusPart : public ZRN_LayoutPartXml {
public:
    explicit FocusPart(const wchar_t* name) : ZRN_LayoutPartXml(name) {}
    // An empty m_uniqueId means that this part has no focus. Both outputs are then left as they
    // were, even if m_component holds a text.
    bool GetFocusedComponent(std::wstring& uniqueId, std::wstring& componentId) const override {
        if (m_uniqueId.empty()) return false;
        uniqueId = m_uniqueId;
        componentId = m_component;
        return true;
    }
    // The count goes up before the failure check, so m_writes counts attempts, failed ones
    // included.
    ZRN_Status WriteXml(ZRN_XmlWriter& writer) override {
        ++m_writes;
        if (m_failWrite) return ZRN_STATUS_OPERATION_FAILED;
        return ZRN_LayoutPartXml::WriteXml(writer);
    }
    std::wstring m_uniqueId, m_component;
    bool m_failWrite = false;
    int m_writes = 0;
};

// A layout document: the writer's own header and root, then the body.
std::string Layout(const std::string& body) {
    // Begin and End with nothing between them give the bare header and root. The body goes in
    // front of the last closing root tag. If the writer stopped producing that tag, close would be
    // npos and the second substr would throw std::out_of_range.
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.Begin(&buffer, 0);
    writer.End();
    std::string text = BufferBytes(buffer);
    const size_t close = text.rfind("</zov>");
    return text.substr(0, close) + body + text.substr(close);
}

std::string Repeat(const char* text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Flattens the kept nodes into names in document order, with "/" before the name of an end node.
// An empty element has one entry and no "/" partner: <a><b/></a> gives a, b, /a.
std::vector<std::wstring> Names(const ZRN_LayoutPartXml& part) {
    std::vector<std::wstring> names;
    for (const auto& n : part.GetNodes())
        names.push_back((n.GetKind() == ZRN_XmlElement::ZRN_KIND_END ? L"/" : L"") + n.GetName());
    return names;
}

// xmllint's verdict on a file (0: well-formed).
int XmlLint(const std::wstring& path) {
    // The single quotes keep spaces in the path together; a path that itself holds a single quote
    // would end the quoting early. The timeout keeps a hanging tool from blocking the test run,
    // and a missing tool also gives a nonzero code.
    const std::string command = "timeout 20 xmllint --noout '" + ZRN_WideToUtf8(path) + "' 2>/dev/null";
    const int rc = std::system(command.c_str());
    // The raw result of system() is a wait status, not an exit code, so it has to be unpacked
    // first. A shell ended by a signal gives -1, which can't be mistaken for a verdict of 0.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST(XmlConfigUI, ALayoutSurvivesASaveAndALoad) {
    TempFolder dir;
    const std::wstring path = dir.File("Layout.xml");
    TempFolder::WriteAll(path, Layout("   <userinterface>\r\n"
                                      "      <dockstate><screensize>1920,1080</screensize><dockbar id=\"3\"/></dockstate>\r\n"
                                      "      <panelmanager><panel uniqueid=\"P1\"><componenthost/></panel></panelmanager>\r\n"
                                      "      <mainview><componenthost><component id=\"Video\"/></componenthost></mainview>\r\n"
                                      "      <defaultpanel uniqueid=\"P1\" component=\"Video\"></defaultpanel>\r\n"
                                      "   </userinterface>\r\n"));
    // The view lives on the stack and is declared before the config, so it outlives the config
    // that holds a pointer to it.
    FocusPart view(L"mainview");
    ZRN_ConfigUI config;
    // The view has to be set before the read: a layout with a main view element and no view to
    // take it fails with ZRN_STATUS_INTERNAL_ERROR, as the next test shows.
    ASSERT_EQ(config.SetMainView(&view), ZRN_STATUS_OK);
    ASSERT_EQ(config.Read(path), ZRN_STATUS_OK);
    EXPECT_TRUE(config.HasDefaultPanel());
    EXPECT_EQ(config.GetDefaultPanelUniqueId(), L"P1");
    EXPECT_EQ(config.GetDefaultPanelComponent(), L"Video");
    auto* dock = static_cast<ZRN_UIState*>(config.GetDockState());
    EXPECT_EQ(dock->screenSize, (ZRN_ControlBarInfo::Point{1920, 1080}));
    ASSERT_EQ(dock->bars.size(), 1u);
    // The part's own "mainview" element is not among its nodes, only what lies inside it. The
    // empty "component" appears once, the host as a start and an end.
    EXPECT_EQ(Names(view), (std::vector<std::wstring>{L"componenthost", L"component", L"/componenthost"}));

    const std::wstring saved = dir.File("Saved.xml");
    ASSERT_EQ(config.Write(saved), ZRN_STATUS_OK);
    EXPECT_EQ(XmlLint(saved), 0);
    const std::string text = TempFolder::ReadAll(saved);
    // The children in the order of writing: dock state, default panel, panel manager, main view.
    const size_t dockAt = text.find("<dockstate>"), defaultAt = text.find("<defaultpanel "),
                 panelsAt = text.find("<panelmanager>"), viewAt = text.find("<mainview>");
    // One check for npos is enough for all four positions. npos is the largest size_t, so a
    // missing earlier element would fail its "less than" below, and the chain ends at viewAt,
    // which is known to be found.
    ASSERT_NE(viewAt, std::string::npos);
    EXPECT_LT(dockAt, defaultAt);
    EXPECT_LT(defaultAt, panelsAt);
    EXPECT_LT(panelsAt, viewAt);
    EXPECT_NE(text.find("<defaultpanel uniqueid=\"P1\" component=\"Video\"></defaultpanel>"), std::string::npos);

    // A second view and a second config start empty, so whatever they hold after the read came
    // from the saved file.
    FocusPart view2(L"mainview");
    ZRN_ConfigUI again;
    again.SetMainView(&view2);
    ASSERT_EQ(again.Read(saved), ZRN_STATUS_OK);
    EXPECT_EQ(static_cast<ZRN_UIState*>(again.GetDockState())->bars, dock->bars);
    EXPECT_EQ(static_cast<ZRN_UIState*>(again.GetDockState())->screenSize, dock->screenSize);
    // The panel manager was not supplied by the test, so the one that the config made itself is
    // compared, through its concrete type.
    EXPECT_EQ(Names(*static_cast<ZRN_LayoutPartXml*>(again.GetPanelManager())),
              Names(*static_cast<ZRN_LayoutPartXml*>(config.GetPanelManager())));
    EXPECT_EQ(Names(view2), Names(view));
    EXPECT_EQ(again.GetDefaultPanelComponent(), L"Video");
}

TEST(XmlConfigUI, DocumentsThatAreNotLayoutsFailToLoad) {
    struct Case {
        const char* what;
        std::string body;
        ZRN_Status expected;
    };
    // Layout() appends the closing root to each body, so an element left open in the body is what
    // makes the root close inside a part. The padding of the last case is ZRN_MAX_FILE_SIZE
    // characters by itself, so the header, root and elements take the file past the limit.
    const Case cases[] = {
        {"another kind of configuration", "   <zovconfiguration></zovconfiguration>\r\n", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a main view but no view to take it",
         "   <userinterface><mainview></mainview></userinterface>\r\n", ZRN_STATUS_INTERNAL_ERROR},
        {"a default panel with a child",
         "   <userinterface><defaultpanel uniqueid=\"a\" component=\"b\"><x/></defaultpanel></userinterface>\r\n",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a nested user interface", "   <userinterface><userinterface></userinterface></userinterface>\r\n",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a panel manager inside itself",
         "   <userinterface><panelmanager><panelmanager></panelmanager></panelmanager></userinterface>\r\n",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a document whose root closes inside a part", "   <userinterface><dockstate>\r\n",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        // Nesting past the reader's bound: refused as it is read, not kept for the next save.
        {"a panel manager nested 8000 deep",
         "   <userinterface><panelmanager>" + Repeat("<p>", 8000) + Repeat("</p>", 8000) +
             "</panelmanager></userinterface>\r\n",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        // A well-formed layout padded past the largest file a layout takes is not read at all.
        {"a layout of more than 1 MiB",
         "   <userinterface></userinterface>" + std::string(ZRN_ConfigUI::ZRN_MAX_FILE_SIZE, ' ') + "\r\n",
         ZRN_STATUS_FILE_INVALID_FORMAT},
    };
    for (const auto& c : cases) {
        // A capture for each case keeps the lines of one failure from satisfying the log check of
        // the next.
        LogCapture log;
        TempFolder dir;
        const std::wstring path = dir.File("Layout.xml");
        TempFolder::WriteAll(path, Layout(c.body));
        ZRN_ConfigUI config;
        EXPECT_EQ(config.Read(path), c.expected) << c.what;
        // At least one line, not an exact count, because a failure may be logged again at each
        // level it passes through.
        EXPECT_GE(log.Count(L" at ConfigUI.cpp("), 1u) << c.what;
    }
    LogCapture log;
    ZRN_ConfigUI config;
    TempFolder dir;
    // A file that can't be opened has its own status, distinct from one that opens but holds no
    // layout.
    EXPECT_EQ(config.Read(dir.File("missing.xml")), ZRN_STATUS_FILE_OPEN_FAILED);
}

TEST(XmlConfigUI, UnknownElementsArePassedOverWholeAndTheDefaultPanelStaysWhenAbsent) {
    TempFolder dir;
    const std::wstring path = dir.File("Layout.xml");
    TempFolder::WriteAll(path, Layout("   <userinterface>\r\n"
                                      "      <!-- saved by a later version -->\r\n"
                                      "      <extra><dockstate><bad/></dockstate><extra>x</extra></extra>\r\n"
                                      "      <dockstate><appsize>1,2</appsize></dockstate>\r\n"
                                      "   </userinterface>\r\n"));
    ZRN_ConfigUI config;
    // With no part reporting a focus the update still succeeds; it just leaves the config without
    // a default panel.
    ASSERT_EQ(config.UpdateDefaultPanel(), ZRN_STATUS_OK);
    EXPECT_FALSE(config.HasDefaultPanel());
    // Texts set before a load of a layout without "defaultpanel" are kept.
    auto* manager = new FocusPart(L"panelmanager");
    manager->m_uniqueId = L"Dialog_Log";
    manager->m_component = L"LogList";
    ZRN_ConfigUI withFocus(manager, nullptr);
    ASSERT_EQ(withFocus.UpdateDefaultPanel(), ZRN_STATUS_OK);
    ASSERT_EQ(withFocus.Read(path), ZRN_STATUS_OK);
    EXPECT_EQ(withFocus.GetDefaultPanelUniqueId(), L"Dialog_Log");
    EXPECT_EQ(withFocus.GetDefaultPanelComponent(), L"LogList");
    // The "dockstate" inside "extra" must be skipped along with its parent. The values come from
    // the one directly under "userinterface", so appsize 1,2 is found and the stray "bad" child
    // causes no error.
    EXPECT_EQ(static_cast<ZRN_UIState*>(withFocus.GetDockState())->appSize, (ZRN_ControlBarInfo::Point{1, 2}));
    // A layout saved with no default panel has no such element.
    ASSERT_EQ(config.Write(dir.File("plain.xml")), ZRN_STATUS_OK);
    // The search is for the bare word, so it would catch a start tag, an end tag or an empty
    // element alike.
    EXPECT_EQ(TempFolder::ReadAll(dir.File("plain.xml")).find("defaultpanel"), std::string::npos);
    EXPECT_EQ(XmlLint(dir.File("plain.xml")), 0);
}

TEST(XmlConfigUI, TheDefaultPanelFollowsTheKeyboardFocus) {
    auto* manager = new FocusPart(L"panelmanager");
    FocusPart view(L"mainview");
    ZRN_ConfigUI config(manager, nullptr);
    config.SetMainView(&view);
    struct Case {
        const wchar_t* panel;
        const wchar_t* viewFocus;
        const wchar_t* expectedId;
        const wchar_t* expectedComponent;
    };
    // The panel manager is asked first: in the first row both parts report a focus and the panel
    // wins. In the second only the view does. In the third neither does, and the texts left by the
    // second row must be cleared.
    const Case cases[] = {
        {L"Dialog_Setup", L"MainView", L"Dialog_Setup", L"C:Dialog_Setup"},
        {L"", L"MainView", L"MainView", L"C:MainView"},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        manager->m_uniqueId = c.panel;
        // With an empty panel name the component is still "C:". It must not reach the config,
        // because the part reports no focus then.
        manager->m_component = std::wstring(L"C:") + c.panel;
        view.m_uniqueId = c.viewFocus;
        view.m_component = std::wstring(L"C:") + c.viewFocus;
        ASSERT_EQ(config.UpdateDefaultPanel(), ZRN_STATUS_OK);
        EXPECT_EQ(config.GetDefaultPanelUniqueId(), c.expectedId);
        EXPECT_EQ(config.GetDefaultPanelComponent(), c.expectedComponent);
    }
}

TEST(XmlConfigUI, MainViewsReplaceEachOtherWithAWarningStatus) {
    LogCapture log;
    TempFolder dir;
    FocusPart first(L"mainview"), second(L"mainview");
    ZRN_ConfigUI config;
    EXPECT_EQ(config.SetMainView(&first), ZRN_STATUS_OK);
    // The status is a warning and not a refusal: the second view is installed all the same, and
    // the write counts below show that it alone is written.
    EXPECT_EQ(config.SetMainView(&second), ZRN_STATUS_INVALID_CALL);
    ASSERT_EQ(config.Write(dir.File("a.xml")), ZRN_STATUS_OK);
    EXPECT_EQ(first.m_writes, 0);
    EXPECT_EQ(second.m_writes, 1);
    // Clearing with a view that is not the current one also reports the mismatch, yet still
    // removes the current view, as the null pointer on the next check shows.
    EXPECT_EQ(config.ClearMainView(&first), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(config.GetMainView(), nullptr);
    EXPECT_EQ(config.SetMainView(&first), ZRN_STATUS_OK);
    EXPECT_EQ(config.ClearMainView(&first), ZRN_STATUS_OK);
    ASSERT_EQ(config.Write(dir.File("b.xml")), ZRN_STATUS_OK);
    EXPECT_EQ(TempFolder::ReadAll(dir.File("b.xml")).find("mainview"), std::string::npos);
}

TEST(XmlConfigUI, AFailedSaveLeavesThePreviousLayoutWhole) {
    LogCapture log;
    TempFolder dir;
    const std::wstring path = dir.File("Layout.xml");
    FocusPart view(L"mainview");
    ZRN_ConfigUI config;
    config.SetMainView(&view);
    ASSERT_EQ(config.Write(path), ZRN_STATUS_OK);
    const std::string before = TempFolder::ReadAll(path);
    // The main view is written last, so the save fails after the other parts have already been
    // written. The old file staying unchanged shows that partial output does not reach it.
    view.m_failWrite = true;
    EXPECT_EQ(config.Write(path), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(TempFolder::ReadAll(path), before);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_OPERATION_FAILED at ConfigUI.cpp"), 2u);  // the view, then the save
}
