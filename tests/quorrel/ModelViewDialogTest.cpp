// The panel base in a component host of a test main window: tooltips, status prompts, the
// default button, menu mnemonics, and the combo box's selection by item data.
#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include "ComponentModelViewDialogT.h"
#include "ModelViewComboBoxEx.h"
#include "ModelViewDialog.h"
#include "ModelViewDialogToolBar.h"
#include "QuorrelModel.h"
#include "support/ActiveWindow.h"
#include "support/LogCapture.h"
#include "app/ModelSettingEvent.h"
#include "ShellTestSupport.h"
#include "platform/ui/CommandBinder.h"
#include "widgets/MenuMnemonicForwarder.h"

namespace {

// Ties the toolbar's action, the panel's handler and the expected texts together. The action is
// labelled "Clear" while the tests expect "Clear Log" and a longer prompt, so those texts are
// found through this id and not taken from the label.
constexpr int32_t kClearLog = 32781;

// The resources are built at the first call and then live until the program ends. Each panel keeps
// working with a pointer to this one object, so it must not become a local or a temporary.
const ZRN_Resources& PanelResources() {
    static ZRN_Resources resources = [] {
        ZRN_Resources r;
        EXPECT_EQ(ZRN_STATUS_OK, r.LoadText(R"(
900 DIALOGEX 0, 0, 200, 60
STYLE DS_SETFONT | WS_CHILD
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT        1001, 5, 20, 80, 12
    DEFPUSHBUTTON   "OK", 1002, 90, 20, 40, 14
    PUSHBUTTON      "Other", 1003, 135, 20, 40, 14
END
)",
                                            QString()));
        return r;
    }();
    return resources;
}

class TestPanel : public ZRN_ModelViewDialog {
public:
    // 900 must match the number of the dialog template in the text above. The resources are set in
    // the constructor, so they are in place before OnInitDialog runs.
    TestPanel() : ZRN_ModelViewDialog(900) { SetResources(&PanelResources()); }
    bool OnInitDialog() override {
        ZRN_ModelViewDialog::OnInitDialog();
        toolBar = new ZRN_ModelViewDialogToolBar(this);
        QAction* action = toolBar->addAction(QStringLiteral("Clear"));
        ZRN_CommandBinder::SetCommandId(action, kClearLog);
        toolBar->setGeometry(0, 0, 120, 16);
        AddCommand(kClearLog, [this] { ++cleared; });
        // Comes last, when the toolbar has its action, the action has its command id and the panel
        // has a handler for that id.
        toolBar->BindToPanel();
        return true;
    }
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override {
        settings.push_back(event.m_kind);
        return 0;
    }
    ZRN_ModelViewDialogToolBar* toolBar = nullptr;
    int cleared = 0;
    std::vector<int32_t> settings;
};

class ModelViewDialogGui : public ::testing::Test {
protected:
    // The order matters. The component's name is registered before the host is asked to add it,
    // and the frame is shown and made active before the tests send keys or move the focus. The
    // layout is then redone at the frame's real size.
    ModelViewDialogGui() {
        ZRN_ComponentHost::RegisterComponent(
            {L"Dialog_Status", 354, &ZRN_ComponentModelViewDialogT<TestPanel>::CreateComponent});
        file = frame.menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("E&xit"));
        // The first call creates the status bar. Without it the prompts would have no place to
        // appear and Status would have nothing to read.
        frame.statusBar();
        host = new ZRN_ComponentHost();
        frame.setCentralWidget(host);
        EXPECT_EQ(ZRN_STATUS_OK, host->AddComponent(L"Dialog_Status", 0, 0, 100, 100, 1));
        frame.resize(500, 300);
        frame.show();
        EXPECT_TRUE(MakeActiveWindow(&frame));
        host->Relayout();
        // Both casts are unchecked. They hold because the factory registered above under this name
        // is the template instance for TestPanel; registering another type means changing them as
        // well.
        component = static_cast<ZRN_ComponentModelViewDialog*>(host->FindComponent(L"Dialog_Status"));
        panel = static_cast<TestPanel*>(component->GetPanel());
    }
    QString Status() const { return frame.statusBar()->currentMessage(); }

    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the frame, which is the first widget, and outlives it.
    ShellTestEnvironment env;
    QMainWindow frame;
    QMenu* file = nullptr;
    ZRN_ComponentHost* host = nullptr;
    ZRN_ComponentModelViewDialog* component = nullptr;
    TestPanel* panel = nullptr;
};

TEST_F(ModelViewDialogGui, ToolbarButtonShowsItsTipAndItsPrompt) {
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(L"Status", component->GetCaption());
    EXPECT_EQ(QSize(ZRN_ModelViewDialog::ZRN_NO_LIMIT, ZRN_ModelViewDialog::ZRN_NO_LIMIT), component->GetMaxSize(0, 0));
    QWidget* button = panel->toolBar->widgetForAction(panel->toolBar->FindButton(kClearLog));
    ASSERT_NE(nullptr, button);
    // The event is sent straight to the button, so the test neither moves the mouse nor waits for
    // the hover delay.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &tip);
    EXPECT_EQ(QStringLiteral("Clear Log"), QToolTip::text());
    panel->OnSetMessageString(kClearLog);
    EXPECT_EQ(QStringLiteral("Clear the contents of the log"), Status());
    EXPECT_TRUE(host->ExecuteCommand(kClearLog)) << "the host routes the command to its panel";
    EXPECT_EQ(1, panel->cleared);
}

TEST_F(ModelViewDialogGui, DefaultButtonComesBackAfterTabbing) {
    auto* ok = panel->GetDlgItemAs<QPushButton>(1002);
    auto* other = panel->GetDlgItemAs<QPushButton>(1003);
    ASSERT_TRUE(ok && other);
    EXPECT_EQ(1002, panel->GetDefaultControlId());
    // Tabbing through another push button makes it the default while it has the focus.
    other->setFocus(Qt::TabFocusReason);
    panel->SetDefaultButton(1003);
    EXPECT_FALSE(ok->isDefault());
    QWidget* edit = panel->GetDlgItem(1001);
    edit->setFocus(Qt::TabFocusReason);
    // After a plain edit field takes the focus and a key, the default goes back to 1002, the
    // button the template declares with DEFPUSHBUTTON, and button 1003 loses the mark that was set
    // by hand.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(other->isDefault());
}

TEST_F(ModelViewDialogGui, AltAndAMainMenuLetterOpensThatMenuFromThePanel) {
    ZRN_MenuMnemonicForwarder::Instance().SetOwner(&frame);
    QWidget* edit = panel->GetDlgItem(1001);
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    // The menu may open in a later turn of the event loop, so the check is repeated for up to two
    // seconds. The empty edit field further down shows that the letter was used up by the menu and
    // not typed into the panel.
    QTRY_VERIFY_WITH_TIMEOUT(file->isVisible(), 2000);
    file->close();
    EXPECT_EQ(QString(), static_cast<QLineEdit*>(edit)->text());
}

TEST_F(ModelViewDialogGui, ClosingAPanelMenuBringsBackTheIdlePrompt) {
    QMenu menu(panel);
    QAction* action = menu.addAction(QStringLiteral("Clear"));
    ZRN_CommandBinder::SetCommandId(action, kClearLog);
    panel->TrackMenu(&menu);
    menu.popup(panel->mapToGlobal(QPoint(10, 10)));
    // Qt's signal is raised by hand in place of a pointer moving over the item. TrackMenu has to
    // come before it, since that call makes the panel follow this menu's items and its closing.
    emit menu.hovered(action);
    EXPECT_EQ(QStringLiteral("Clear the contents of the log"), Status());
    menu.close();
    EXPECT_EQ(QStringLiteral("Ready"), Status());
    EXPECT_EQ(ZRN_ModelViewDialog::ZRN_ID_IDLE_PROMPT, panel->GetLastMessageId());
}

TEST_F(ModelViewDialogGui, PanelHearsTheModelOnlyWhileAttached) {
    LogCapture log;  // the model writes to the program log
    ZRN_QuorrelModel model;
    // The four sources a panel joins when it is attached. The video state source is checked apart,
    // because the panel does not join it.
    ZRN_QuorrelModel::Source* const subscribed[] = {model.GetCameraEventSource(), model.GetSettingEventSource(),
                                                    model.GetLearnEventSource(), model.GetApplicationEventSource()};
    host->AttachModel(&model, nullptr);
    EXPECT_EQ(&model, panel->GetModel());
    for (ZRN_QuorrelModel::Source* source : subscribed) EXPECT_TRUE(source->Contains(&panel->GetAttachment()));
    EXPECT_FALSE(model.GetVideoStateEventSource()->Contains(&panel->GetAttachment()));
    model.FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_SELECTED_TOUR, nullptr);
    EXPECT_EQ(std::vector<int32_t>{ZRN_ModelSettingEvent::ZRN_KIND_SELECTED_TOUR}, panel->settings);
    // The model is a local and dies before the fixture's panel, so the panel must be detached by
    // then. The event fired afterwards would add a second entry if any subscription were left; the
    // list stays at one.
    host->AttachModel(nullptr, nullptr);
    for (ZRN_QuorrelModel::Source* source : subscribed) EXPECT_FALSE(source->Contains(&panel->GetAttachment()));
    model.FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_SELECTED_PRESET, nullptr);
    EXPECT_EQ(1u, panel->settings.size());
}

TEST_F(ModelViewDialogGui, ComponentCreatesOnceAndMayBeDestroyedTwice) {
    ZRN_ComponentModelViewDialogT<TestPanel> extra;
    ZRN_ComponentCreateInfo info;
    info.host = host;
    info.controlId = 2;
    info.name = L"Dialog_Extra";
    info.captionStringId = 1;  // no such string
    info.column = 0;
    info.row = 1;
    // A caption id without a string still gives a working component with an empty caption. A
    // second Create on a live component is refused, while a second Destroy succeeds and does
    // nothing more. Size and focus can still be asked for afterwards and answer as empty.
    ASSERT_EQ(ZRN_STATUS_OK, extra.Create(info));
    EXPECT_EQ(L"", extra.GetCaption());
    EXPECT_EQ(host, extra.GetPanel()->parentWidget());
    EXPECT_EQ(2, ZRN_Controls::GetId(extra.GetPanel()));
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, extra.Create(info));
    EXPECT_EQ(ZRN_STATUS_OK, extra.Destroy());
    EXPECT_EQ(ZRN_STATUS_OK, extra.Destroy());
    EXPECT_EQ(QSize(0, 0), extra.GetSize());
    EXPECT_FALSE(extra.HasFocus());
}

struct SelectCase {
    intptr_t value;
    int answer;
};

class ModelViewComboBox : public ::testing::TestWithParam<SelectCase> {};

TEST_P(ModelViewComboBox, SelectsTheLastItemCarryingTheValue) {
    ZrnTestApp();
    ZRN_ModelViewComboBoxEx combo;
    for (int data : {5, 7, 5, 9}) combo.addItem(QString::number(data), data);
    // No case expects index 1, so a call that left the selection as it was would fail every case.
    // A value that no item carries must clear the selection and not keep the old one.
    combo.setCurrentIndex(1);
    EXPECT_EQ(GetParam().answer, combo.SelectByItemData(GetParam().value));
    EXPECT_EQ(GetParam().answer, combo.currentIndex());
}

// The items hold 5, 7, 5, 9 at indexes 0 to 3. Value 5 stands at 0 and 2 and gives 2, value 9
// gives 3, and value 4 is missing and gives -1.
INSTANTIATE_TEST_SUITE_P(Values, ModelViewComboBox,
                         ::testing::Values(SelectCase{5, 2}, SelectCase{9, 3}, SelectCase{4, -1}));

}  // namespace
