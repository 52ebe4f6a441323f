#pragma once
// The real controller for scenario tests: started by the program's own start-up
// (ZRN_QuorrelProgram) in this process, with private settings, data and bus, and driven as a user
// drives it: the Connection panel, the menus and the pan/tilt pad through QTest, message boxes
// answered with their default button. A test derived from QuorrelE2eFixture starts the program
// with StartProgram and reads what the user would see (title, status bar, panels, log).
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "BasePane.h"
#include "Component.h"
#include "ComponentHost.h"
#include "ConnectionDialog.h"
#include "LayoutManager.h"
#include "LensDialog.h"
#include "MainFrame.h"
#include "PanTiltDialog.h"
#include "PanTiltWindow.h"
#include "PanelManager.h"
#include "QuorrelModel.h"
#include "QuorrelView.h"
#include "TourPresetBar.h"
#include "camera/Camera.h"
#include "core/Log.h"
#include "core/TextHelpers.h"
#include "core/LogEntry.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "quorrelapp/QuorrelAppTestSupport.h"
#include "widgets/EnterTextDialog.h"
#include "widgets/ZoomButton.h"

// Presses the default button of every message box that comes up, as a user who reads it and
// answers with Enter (or Yes, while told to), and keeps its text.
class MessageBoxAnswerer {
public:
    // Made once the QApplication exists (the fixture's SetUp).
    MessageBoxAnswerer() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(20);
    }
    const std::vector<std::wstring>& Texts() const { return m_texts; }
    void Clear() { m_texts.clear(); }
    void SetAnswerYes(bool yes) { m_yes = yes; }

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        m_texts.push_back(box->text().toStdWString());
        QAbstractButton* button = m_yes && box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)
                                                                         : box->defaultButton();
        if (!button && !box->buttons().isEmpty()) button = box->buttons().front();
        if (button) button->click();
        else box->reject();
    }

    QTimer m_timer;
    std::vector<std::wstring> m_texts;
    bool m_yes = false;
};

// Answers the next box that asks for a text (the name of a new panel or layout): the text typed
// key by key, each key with the text it gives (letters past ASCII included), and Enter.
class TextBoxTypist {
public:
    explicit TextBoxTypist(const QString& text) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, text] {
            auto* box = dynamic_cast<ZRN_EnterTextDialog*>(QApplication::activeModalWidget());
            if (m_typed || !box || !box->isVisible()) return;
            m_typed = true;
            auto* edit = box->GetDlgItemAs<QLineEdit>(ZRN_EnterTextDialog::ZRN_ID_EDIT);
            if (!edit) return box->reject();
            for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        m_timer.start(20);
    }
    // Whether a box asked for the text.
    bool Typed() const { return m_typed; }

private:
    QTimer m_timer;
    bool m_typed = false;
};

// The error name of a SelectDevice call by dbus-send on the bus given, or "" when it succeeded.
inline std::string CallError(const std::string& bus, const QStringList& arguments) {
    std::string output;
    const int rc = RunServing(DBusSend(bus, "SelectDevice", arguments), output);
    if (rc == 0) return "";
    const size_t at = output.find("Error ");
    return at == std::string::npos ? output : output.substr(at + 6, output.find(':', at) - at - 6);
}

// The arguments of SelectDevice for a camera on the network, or on the serial link named.
inline QStringList SelectArguments(int protocol, const std::wstring& address, int transport = 0,
                                   const QString& link = QStringLiteral("Ethernet")) {
    return {QStringLiteral("int32:%1").arg(protocol), QStringLiteral("int32:%1").arg(transport),
            QStringLiteral("string:") + link, QStringLiteral("string:") + QString::fromStdWString(address)};
}

class QuorrelE2eFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_FALSE(ProcessBusAddress().empty());
        m_boxes = std::make_unique<MessageBoxAnswerer>();
    }
    void TearDown() override {
        // What the program logged tells why a scenario failed.
        if (HasFailure() && m_program && m_program->GetLog()) {
            ZRN_Log* log = m_program->GetLog();
            const size_t n = log->GetEntryCount();
            for (size_t i = n > 400 ? n - 400 : 0; i < n; ++i) {
                ZRN_LogEntry entry;
                if (log->GetEntry(static_cast<int32_t>(i), entry) == ZRN_STATUS_OK)
                    fprintf(stderr, "log: %ls\n", entry.m_text.c_str());
            }
        }
        StopProgram();
        m_boxes.reset();
    }

    // Starts the controller as a user does the first time: the layout question is answered with
    // the layout of that name. The main window shows with the disconnected layout.
    void StartProgram(const std::wstring& layout = L"Factory Default") {
        m_program = std::make_unique<ZRN_QuorrelProgram>();
        LayoutQuestionAnswer answer(layout);
        ASSERT_TRUE(m_program->Start({QStringLiteral("quorrel")}));
        ASSERT_TRUE(answer.WasAsked() || layout.empty()) << "no layout question at the first start";
        ASSERT_NE(nullptr, Frame());
        Frame()->resize(1280, 900);
        QTest::qWait(150);
    }
    void StopProgram() {
        if (!m_program) return;
        if (ZRN_QuorrelModel* model = Model(); model && model->GetLearnParent().IsRunning()) model->StopLearn();
        m_program->ExitInstance();
        m_program.reset();
    }

    ZRN_MainFrame* Frame() const { return m_program ? m_program->GetMainFrame() : nullptr; }
    ZRN_QuorrelModel* Model() const { return m_program ? m_program->GetModel() : nullptr; }

    // Runs the event loop until the condition holds (true) or the time is up (false).
    template <class Condition>
    static bool Until(Condition condition, int ms = 15000) {
        return WaitFor(condition, ms);
    }

    // Lines of the program's log that hold the text.
    size_t LogCount(const std::wstring& text) const {
        ZRN_Log* log = m_program ? m_program->GetLog() : nullptr;
        if (!log) return 0;
        size_t count = 0;
        const size_t n = log->GetEntryCount();
        for (size_t i = 0; i < n; ++i) {
            ZRN_LogEntry entry;
            if (log->GetEntry(static_cast<int32_t>(i), entry) == ZRN_STATUS_OK &&
                entry.m_text.find(text) != std::wstring::npos)
                ++count;
        }
        return count;
    }

    // The component names of the shown panels (docked or floating) and of the main view.
    std::set<std::wstring> ShownPanels() const {
        std::set<std::wstring> names;
        ZRN_LayoutManager* layouts = Frame()->GetLayoutManager();
        ZRN_PanelManager* panels = layouts->GetPanelManager();
        for (size_t i = 0; i < panels->GetPanelCount(); ++i) {
            ZRN_BasePane* pane = panels->GetPanel(i).pane;
            if (!pane->isVisible()) continue;
            for (ZRN_Component* component : pane->GetHost()->GetComponents()) names.insert(component->GetName());
        }
        if (ZRN_QuorrelView* view = Frame()->GetMainView(); view && view->GetComponentHost()->isVisible())
            for (ZRN_Component* component : view->GetComponentHost()->GetComponents()) names.insert(component->GetName());
        return names;
    }
    std::wstring Title() const { return Frame()->windowTitle().toStdWString(); }
    std::wstring StatusText() const { return Frame()->GetConnectionText()->text().toStdWString(); }

    // The first panel window of the type among the frame's children.
    template <class Panel>
    Panel* FindPanel() const {
        for (QWidget* widget : Frame()->findChildren<QWidget*>()) {
            auto* panel = dynamic_cast<Panel*>(widget);
            if (panel && panel->isVisible()) return panel;
        }
        return nullptr;
    }

    // Fills the Connection panel as the user types it and presses Connect.
    void ConnectOnPanel(int32_t protocolChoice, const std::wstring& link, const std::wstring& address,
                        int32_t transportChoice = 0) {
        auto* panel = FindPanel<ZRN_ConnectionDialog>();
        ASSERT_NE(nullptr, panel) << "no Connection panel shows";
        ASSERT_TRUE(Until([&] { return panel->GetDlgItem(ZRN_Dialog::ZRN_IDOK)->isEnabled(); }, 5000));
        auto* protocols = panel->GetDlgItemAs<QComboBox>(ZRN_ConnectionDialog::ZRN_ID_PROTOCOL);
        const int protocolIndex = protocols->findData(protocolChoice);
        ASSERT_GE(protocolIndex, 0) << "protocol choice " << protocolChoice << " not offered";
        protocols->setCurrentIndex(protocolIndex);
        emit protocols->activated(protocolIndex);
        auto* links = panel->GetDlgItemAs<QComboBox>(ZRN_ConnectionDialog::ZRN_ID_LINK);
        links->setEditText(QString::fromStdWString(link));
        auto* transports = panel->GetDlgItemAs<QComboBox>(ZRN_ConnectionDialog::ZRN_ID_TRANSPORT);
        if (transports->isEnabled()) transports->setCurrentIndex(transports->findData(transportChoice));
        auto* addresses = panel->GetDlgItemAs<QComboBox>(ZRN_ConnectionDialog::ZRN_ID_ADDRESS);
        addresses->lineEdit()->clear();
        QTest::keyClicks(addresses->lineEdit(), QString::fromStdWString(address));
        auto* connect = qobject_cast<QAbstractButton*>(panel->GetDlgItem(ZRN_Dialog::ZRN_IDOK));
        ASSERT_NE(nullptr, connect);
        ASSERT_TRUE(connect->isEnabled());
        QTest::mouseClick(connect, Qt::LeftButton);
    }

    // Connects the far camera at 127.0.0.1:port over Ethernet as the user types it, and expects it
    // open, its protocol and transport named in the title ("ZOV/UDP"); the address typed.
    std::wstring ConnectOnLoopback(int32_t protocolChoice, uint16_t port, const std::wstring& protocolAndTransport) {
        const std::wstring address = L"127.0.0.1:" + std::to_wstring(port);
        ConnectOnPanel(protocolChoice, L"Ethernet", address);
        ExpectOpen(address + L" " + protocolAndTransport);
        return address;
    }

    // The camera is open as the user sees it: the log's line, the title naming the link (its
    // address, protocol and transport texts), the status bar, the connected layout with its
    // panels filled. The title's text in the brackets is given. Reading a camera's state is some
    // hundred exchanges with the peer: on a busy two-core machine it takes well past 20 seconds.
    void ExpectOpen(const std::wstring& titleBracket, int ms = 60000) {
        const bool open = Until(
            [&] { return LogCount(L"Open camera succeeded.  Finished reading camera state.") > 0 && StatusText() == L"Connected"; },
            ms);
        EXPECT_TRUE(open) << "status \"" << QString::fromStdWString(StatusText()).toStdString() << "\", title \""
                          << QString::fromStdWString(Title()).toStdString() << "\"";
        const std::wstring title = Title();
        EXPECT_EQ(0u, title.rfind(L"ZOV Quorrel -- ", 0)) << QString::fromStdWString(title).toStdString();
        EXPECT_NE(std::wstring::npos, title.find(L" (" + titleBracket + L")"))
            << QString::fromStdWString(title).toStdString() << " lacks (" << QString::fromStdWString(titleBracket).toStdString()
            << ")";
        const std::set<std::wstring> shown = ShownPanels();
        EXPECT_TRUE(shown.count(L"Dialog_Lens") && shown.count(L"Dialog_Exposure")) << "not the connected layout";
        EXPECT_FALSE(shown.count(L"Dialog_Connect")) << "the disconnected layout stayed";
        ShowPanel(130);
        auto* pad = FindPanel<ZRN_PanTiltDialog>();
        ASSERT_NE(nullptr, pad);
        EXPECT_EQ(Model()->GetCurrentCamera(), pad->GetPad()->GetCamera()) << "the pad drives no camera";
    }

    // Shows a panel of the layout through the panel items of the View menu, as the user does when
    // the layout keeps it hidden (the factory layout hides the pan/tilt pad); nothing when it shows.
    void ShowPanel(int32_t captionId) {
        std::wstring caption;
        LoadStringResource(captionId, caption);
        for (QAction* top : Frame()->menuBar()->actions()) {
            QMenu* menu = top->menu();
            if (!menu) continue;
            Frame()->OnMenuOpening(menu);
            for (QAction* item : menu->actions()) {
                if (item->text().remove(QLatin1Char('&')) != QString::fromStdWString(caption)) continue;
                if (!item->isChecked()) item->trigger();
                QTest::qWait(50);
                return;
            }
        }
        ADD_FAILURE() << "no panel item " << QString::fromStdWString(caption).toStdString() << " in the menus";
    }

    // Adds a panel of the component registry (e.g. "Dialog_Status") to the main view as the user
    // does: the view's context menu, the panel's item. False when the menu has no such item.
    bool AddPanelToMainView(const std::wstring& name) {
        ZRN_ComponentHost* view = Frame()->GetMainView()->GetComponentHost();
        const QPoint middle = view->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, middle, view->mapToGlobal(middle));
        QApplication::sendEvent(view, &click);
        QMenu* menu = view->GetContextMenu();
        if (!menu) return false;
        QAction* item = nullptr;
        const auto entries = ZRN_ComponentHost::GetRegistryEntries();
        for (size_t n = 0; n < entries.size(); ++n) {
            if (entries[n]->name != name) continue;
            const int32_t id = ZRN_ComponentHost::ZRN_ID_COMPONENT_FIRST + static_cast<int32_t>(n);
            for (QAction* action : menu->actions())
                if (ZRN_CommandBinder::GetCommandId(action) == id) item = action;
        }
        if (!item) {
            menu->close();
            return false;
        }
        emit menu->triggered(item);
        menu->close();
        return true;
    }

    // Holds for a moment; with until, on (up to five seconds) until it holds, for a test that
    // looks at what the camera got while the control is still held.
    void Hold(int holdMs, const std::function<bool()>& until) {
        QTest::qWait(holdMs);
        if (until) Until(until, 5000);
    }

    // Presses the pad right of its centre for a moment and lets go; until as for Hold.
    void PressPadRight(int holdMs = 300, const std::function<bool()>& until = {}) {
        auto* panel = FindPanel<ZRN_PanTiltDialog>();
        ASSERT_NE(nullptr, panel);
        ZRN_PanTiltWindow* pad = panel->GetPad();
        ASSERT_TRUE(pad->isVisible());
        const QPoint centre = pad->rect().center();
        const QPoint right(pad->width() - 3, centre.y());
        QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, right);
        Hold(holdMs, until);
        QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, right);
    }

    // Holds a button of the Lens panel (1028 zoom in, 1029 zoom out) for a moment and lets go;
    // until as for Hold.
    void HoldLensButton(int32_t id, int holdMs = 300, const std::function<bool()>& until = {}) {
        auto* panel = FindPanel<ZRN_LensDialog>();
        ASSERT_NE(nullptr, panel) << "no Lens panel shows";
        QWidget* button = panel->GetDlgItem(id);
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->isEnabled()) << "the Lens panel's button " << id << " is off";
        const QPoint centre = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, centre);
        // The button lets go by itself when it loses the focus or is disabled, as the program may
        // still do while it settles into the connected layout on a loaded machine: a user then
        // presses it again.
        auto* zoom = qobject_cast<ZRN_ZoomButton*>(button);
        const std::function<bool()> pressedUntil = [&] {
            if (zoom && !zoom->IsPressed() && button->isEnabled())
                QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, centre);
            return until();
        };
        Hold(holdMs, until ? pressedUntil : until);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, centre);
    }

    // Selects the preset of the list index in the Tour/Preset bar and runs the frame's command
    // (33128 save, 33127 go to) as the Device menu does.
    void PresetCommand(int index, int32_t command) {
        auto* presets = qobject_cast<QComboBox*>(ZRN_Controls::Find(Frame()->GetTourPresetBar(),
                                                                          ZRN_TourPresetBar::ZRN_ID_PRESET_LIST));
        ASSERT_NE(nullptr, presets);
        ASSERT_TRUE(Until([&] { return presets->count() > index; }, 5000));
        presets->setCurrentIndex(index);
        emit presets->activated(index);
        ASSERT_TRUE(Frame()->ExecuteCommand(command)) << "command " << command;
    }

    // Disconnects with the File menu's command and expects the disconnected layout. The user
    // changed no property, so no question comes (one would be answered No and keep the camera).
    void DisconnectAndExpectIdle() {
        ASSERT_TRUE(Frame()->ExecuteCommand(32772));
        EXPECT_TRUE(Until([&] { return StatusText() == L"Not Connected"; }, 10000));
        EXPECT_TRUE(Until([&] { return FindPanel<ZRN_ConnectionDialog>() != nullptr; }, 10000));
        EXPECT_EQ(L"ZOV Quorrel", Title());
        EXPECT_EQ((std::set<std::wstring>{L"Dialog_Connect", L"Dialog_Log"}), ShownPanels());
    }

    TempFolder m_home;
    ScopedEnv m_data{"XDG_DATA_HOME", (m_home.Path() + "/data").c_str()};
    ScopedEnv m_config{"XDG_CONFIG_HOME", (m_home.Path() + "/config").c_str()};
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<ZRN_QuorrelProgram> m_program;
};
