// Escape, Enter and Tab in the panels of the real program, through its own start-up and against the
// maker's far camera (tests/peers/zov_camera.py): Escape in a panel cancels at most an edit and the
// panel keeps every control (Position Setup after a button of its preset row, as a technician met
// it, and then every control of every panel); Enter on a control that is not a push button presses
// nothing and sends nothing to the camera; Tab walks a panel's controls in the order of its
// template. Reads the input focus off the display.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>
#include "ComponentHost.h"
#include "ModelViewDialog.h"
#include "ModelViewDialogToolBar.h"
#include "PropertiesDialog.h"
#include "QuorrelE2eSupport.h"
#include "SetupDialog.h"
#include "core/DialogTemplate.h"
#include "core/ResourceStyles.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Resources.h"
#include "properties/DeviceProperties.h"
#include "zov/ZovTestSupport.h"

namespace {

// The set requests (kind 2) the far camera took.
size_t SetRequestCount(const zovtest::FarZovCamera& far) {
    size_t n = 0;
    for (const std::string& line : far.Journal()) {
        std::istringstream fields(line);
        std::string sequence, kind;
        if (fields >> sequence >> kind && kind == "2") ++n;
    }
    return n;
}

// The name of a panel: its class.
std::string PanelName(const ZRN_ModelViewDialog& panel) {
    const std::string type = typeid(panel).name();
    const size_t from = type.find("ZRN_");
    const size_t to = type.find("Dialog", from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos) return type;
    return type.substr(from + 4, to - from - 4);
}

class PanelKeysScreenE2e : public QuorrelE2eFixture {
protected:
    void Connect() {
        ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions({"--item", "92=s:Gate", "--item", "65628=s:Yard"})));
        StartProgram();
        ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
        ASSERT_FALSE(HasFailure());
        Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }

    // The controls of the panel's template that take the focus by Tab now, in template order.
    static std::vector<QWidget*> TabStops(ZRN_Dialog& panel) {
        std::vector<QWidget*> stops;
        const ZRN_DialogTemplate* dialog = ZRN_Resources::Get()->FindDialog(panel.GetTemplateId());
        if (!dialog) return stops;
        for (const ZRN_DialogControl& control : dialog->m_controls) {
            QWidget* w = panel.GetDlgItem(control.m_id);
            if (!w || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            if (std::find(stops.begin(), stops.end(), w) == stops.end()) stops.push_back(w);
        }
        return stops;
    }
    // The tab stop that holds the widget (itself or a part of it); null outside them.
    static QWidget* StopOf(const std::vector<QWidget*>& stops, QWidget* w) {
        for (; w; w = w->parentWidget())
            if (std::find(stops.begin(), stops.end(), w) != stops.end()) return w;
        return nullptr;
    }
    static std::string Describe(QWidget* w) {
        if (!w) return "(none)";
        return std::string(w->metaObject()->className()) + "#" + std::to_string(ZRN_Controls::GetId(w));
    }
    // Gives the control the focus as a click or Tab would, and waits until it has it.
    static bool Focus(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        return Until([&] { return QApplication::focusWidget() && StopOf({w}, QApplication::focusWidget()); }, 2000);
    }
    static void Key(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        if (target) QTest::keyClick(target, key);
        QTest::qWait(20);
    }
    // The panel is shown with every control it showed before.
    static std::string Emptied(QWidget& panel, const std::vector<QWidget*>& controls) {
        if (!panel.isVisible()) return "the panel is hidden";
        for (QWidget* w : controls)
            if (!w->isVisible()) return Describe(w) + " is hidden";
        return "";
    }

    // Every shown panel of the program.
    std::vector<ZRN_ModelViewDialog*> ShownPanelWindows() const {
        std::vector<ZRN_ModelViewDialog*> panels;
        for (ZRN_ModelViewDialog* panel : Frame()->findChildren<ZRN_ModelViewDialog*>())
            if (panel->isVisible()) panels.push_back(panel);
        return panels;
    }

    // Adds the registered component to the pane that holds the other one, as the panel menu does.
    void AddComponentBeside(const std::wstring& name, const std::wstring& beside) {
        ZRN_PanelManager* panes = Frame()->GetLayoutManager()->GetPanelManager();
        ZRN_BasePane* pane = nullptr;
        for (size_t i = 0; i < panes->GetPanelCount() && !pane; ++i)
            if (panes->GetPanel(i).pane->GetHost()->FindComponent(beside)) pane = panes->GetPanel(i).pane;
        ASSERT_NE(nullptr, pane);
        const auto entries = ZRN_ComponentHost::GetRegistryEntries();
        for (size_t n = 0; n < entries.size(); ++n) {
            if (entries[n]->name != name) continue;
            ASSERT_TRUE(pane->GetHost()->ExecuteCommand(ZRN_ComponentHost::ZRN_ID_COMPONENT_FIRST + static_cast<int32_t>(n)));
        }
        ASSERT_NE(nullptr, pane->GetHost()->FindComponent(name));
    }

    zovtest::FarZovCamera m_far;
};

// As a technician met it: a button of the preset row, then Escape.
TEST_F(PanelKeysScreenE2e, PositionSetupKeepsItsControlsAfterAPresetButtonAndEscape) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ShowPanel(212);
    auto* setup = FindPanel<ZRN_SetupDialog>();
    ASSERT_NE(nullptr, setup);
    auto* presets = setup->GetDlgItemAs<QComboBox>(1093);
    ASSERT_NE(nullptr, presets);
    ASSERT_TRUE(Until([&] { return presets->isEnabled() && presets->count() > 1; }, 10000));
    std::vector<QWidget*> shown;
    for (QWidget* w : setup->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible()) shown.push_back(w);
    ASSERT_GT(shown.size(), 10u);
    // The user's click in the preset list, then "Read the preset's name back from the device".
    QTest::mouseClick(presets->lineEdit(), Qt::LeftButton);
    QToolBar* row = setup->GetToolBar(0);
    QWidget* read = nullptr;
    for (QAction* action : row->actions())
        if (ZRN_CommandBinder::GetCommandId(action) == 33125) read = row->widgetForAction(action);
    ASSERT_NE(nullptr, read);
    ASSERT_TRUE(Until([&] { return read->isEnabled(); }, 5000));
    QTest::mouseClick(read, Qt::LeftButton);
    ASSERT_NE(nullptr, QApplication::focusWidget());
    EXPECT_TRUE(setup->isAncestorOf(QApplication::focusWidget())) << Describe(QApplication::focusWidget());
    Key(Qt::Key_Escape);
    EXPECT_EQ("", Emptied(*setup, shown));
    EXPECT_EQ(setup, FindPanel<ZRN_SetupDialog>());
}

// Every panel of the connected layout, with Status, Video Outputs and Connection added beside
// Properties, and the two of the layout without a camera.
TEST_F(PanelKeysScreenE2e, EscapeEnterAndTabInEveryPanel) {
    ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions({"--item", "92=s:Gate", "--item", "65628=s:Yard"})));
    StartProgram();
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    std::map<std::string, std::vector<std::string>> faults;
    std::vector<std::string> seen;
    auto sweep = [&](bool connected) {
        for (ZRN_ModelViewDialog* panel : ShownPanelWindows()) {
            const std::string name = PanelName(*panel) + (connected ? "" : " (no camera)");
            seen.push_back(name);
            std::vector<QWidget*> stops = TabStops(*panel);
            std::vector<QWidget*> controls;
            for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w->isVisible()) controls.push_back(w);
            if (stops.empty()) continue;
            // Tab from the first stop: each press to the next in template order. The Video
            // panel's one stop is its picture, where Tab selects the next overlay in turn (Ctrl+Tab
            // goes on to the next panel).
            std::vector<QWidget*> walked;
            const bool walkTab = panel->GetTemplateId() != 135;
            if (!Focus(stops.front())) {
                faults[name].push_back("the first control takes no focus");
                continue;
            }
            // Each link of a link control is one stop, and each octet of an address; any other
            // control one.
            std::map<QWidget*, int> presses;
            for (size_t n = 0; walkTab && n < 8 * stops.size() + 8; ++n) {
                QWidget* at = StopOf(stops, QApplication::focusWidget());
                if (!at || (!walked.empty() && at == stops.front() && walked.back() != at)) break;
                if (walked.empty() || walked.back() != at) walked.push_back(at);
                ++presses[at];
                Key(Qt::Key_Tab);
            }
            for (const auto& [w, count] : presses) {
                int allowed = 1;
                if (auto* label = qobject_cast<QLabel*>(w)) allowed = std::max<int>(1, label->text().count(QStringLiteral("<a")));
                if (std::string(w->metaObject()->className()) == "QWidget" && w->findChildren<QLineEdit*>().size() == 4)
                    allowed = 4;
                if (count != allowed)
                    faults[name].push_back("Tab stayed on " + Describe(w) + " for " + std::to_string(count) + " presses, not " +
                                           std::to_string(allowed));
            }
            if (walkTab && walked != stops) {
                std::string order;
                for (QWidget* w : walked) order += " " + Describe(w);
                std::string expected;
                for (QWidget* w : stops) expected += " " + Describe(w);
                faults[name].push_back("Tab went" + order + " instead of" + expected);
            }
            // Escape, Enter and Escape again on each control.
            const bool enterConnects = panel->GetTemplateId() == 132;  // the Connection panel: Enter is Connect
            for (QWidget* stop : stops) {
                if (!Focus(stop)) continue;
                Key(Qt::Key_Escape);
                if (const std::string why = Emptied(*panel, controls); !why.empty())
                    faults[name].push_back("Escape on " + Describe(stop) + ": " + why);
                if (!panel->isVisible()) break;
                // Enter on a focused push button presses it, and on a focused link follows it, as
                // everywhere: they open dialogs and give commands.
                if (qobject_cast<QPushButton*>(stop) || qobject_cast<QLabel*>(stop) || enterConnects) continue;
                std::vector<std::pair<QAbstractButton*, std::unique_ptr<QSignalSpy>>> clicks;
                for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
                    clicks.emplace_back(button, std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
                const size_t sets = SetRequestCount(m_far);
                if (!Focus(stop)) continue;
                Key(Qt::Key_Return);
                QTest::qWait(100);
                for (const auto& [button, spy] : clicks)
                    if (spy->count() > 0) faults[name].push_back("Enter on " + Describe(stop) + " pressed " + Describe(button));
                if (SetRequestCount(m_far) != sets) faults[name].push_back("Enter on " + Describe(stop) + " sent a setting");
                if (QApplication::activeModalWidget()) {
                    faults[name].push_back("Enter on " + Describe(stop) + " opened a window");
                    QApplication::activeModalWidget()->close();
                }
                Key(Qt::Key_Escape);
                if (const std::string why = Emptied(*panel, controls); !why.empty())
                    faults[name].push_back("Enter and Escape on " + Describe(stop) + ": " + why);
            }
        }
    };
    sweep(false);
    ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    for (int32_t caption : {130, 139, 212, 277, 184, 145, 155, 153, 157})
        ShowPanel(caption);
    AddComponentBeside(L"Dialog_Status", L"Dialog_Properties");
    AddComponentBeside(L"Dialog_VideoOutputs", L"Dialog_Properties");
    AddComponentBeside(L"Dialog_Connect", L"Dialog_Properties");
    ASSERT_FALSE(HasFailure());
    QTest::qWait(300);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    sweep(true);
    std::string all;
    for (const std::string& name : seen) all += " " + name;
    EXPECT_GE(seen.size(), 15u) << "panels swept:" << all;
    for (const auto& [name, list] : faults)
        for (const std::string& fault : list) ADD_FAILURE() << name << ": " << fault;
    EXPECT_EQ(Model()->GetCurrentCamera() != nullptr, true) << "a key dropped the camera";
}

// The Properties panel's four dialogs: Tab walks each in template order and comes back to the first
// control; Escape closes it and changes nothing.
TEST_F(PanelKeysScreenE2e, PropertiesDialogsTabInTemplateOrderAndEscapeCancels) {
    Connect();
    ASSERT_FALSE(HasFailure());
    ShowPanel(ZRN_PropertiesDialog::ZRN_IDS_CAPTION);
    auto* panel = FindPanel<ZRN_PropertiesDialog>();
    ASSERT_NE(nullptr, panel);
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    for (int32_t button : {ZRN_PropertiesDialog::ZRN_ID_ADVANCED, ZRN_PropertiesDialog::ZRN_ID_ETHERNET,
                           ZRN_PropertiesDialog::ZRN_ID_SERIAL, ZRN_PropertiesDialog::ZRN_ID_ACCESS_CONTROL}) {
        SCOPED_TRACE(button);
        auto* open = qobject_cast<QAbstractButton*>(panel->GetDlgItem(button));
        ASSERT_NE(nullptr, open);
        ASSERT_TRUE(Until([&] { return open->isEnabled(); }, 10000));
        std::vector<std::string> faults;
        bool stepped = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<ZRN_Dialog*>(QApplication::activeModalWidget());
            if (stepped || !dialog || !dialog->isVisible()) return;
            stepped = true;
            const std::vector<QWidget*> stops = TabStops(*dialog);
            if (stops.empty() || !Focus(stops.front())) {
                faults.push_back("no first control takes the focus");
            } else {
                std::vector<QWidget*> walked;
                for (size_t n = 0; n < 8 * stops.size() + 8; ++n) {
                    QWidget* at = StopOf(stops, QApplication::focusWidget());
                    if (!at || (!walked.empty() && at == stops.front() && walked.back() != at)) break;
                    if (walked.empty() || walked.back() != at) walked.push_back(at);
                    Key(Qt::Key_Tab);
                }
                if (walked != stops) {
                    std::string order, expected;
                    for (QWidget* w : walked) order += " " + Describe(w);
                    for (QWidget* w : stops) expected += " " + Describe(w);
                    faults.push_back("Tab went" + order + " instead of" + expected);
                }
                if (StopOf(stops, QApplication::focusWidget()) != stops.front())
                    faults.push_back("Tab did not come back to the first control");
            }
            Key(Qt::Key_Escape);
            if (dialog->isVisible()) {
                faults.push_back("Escape left the dialog open");
                dialog->reject();
            }
        });
        poll.start(20);
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_TRUE(Until([&] { return stepped && !QApplication::activeModalWidget(); }, 20000));
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true)) << "Escape changed the properties";
    }
}

}  // namespace
