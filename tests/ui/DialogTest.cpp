/*
 * Runs dialogs as a child panel and as a modal window, and checks which handlers their buttons and
 * the Escape key reach. RecordingDialog appends a number for each handler call, so one vector
 * comparison proves both the routing and the order. Each test declares the resources first, so
 * that they are installed before a dialog is created and outlast it.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>
#include "UiTestSupport.h"
#include "platform/ui/Dialog.h"

namespace {

// A dialog that records what its buttons did, and may refuse to end on Cancel.
class RecordingDialog : public ZRN_Dialog {
public:
    explicit RecordingDialog(int32_t id) : ZRN_Dialog(id) {
        AddCommand(1116, [this] { calls.push_back(1116); });
    }
    // Records 0, which no button here uses, so the list shows that initialisation ran once and
    // ahead of any command.
    bool OnInitDialog() override {
        calls.push_back(0);
        return true;
    }
    void OnOK() override {
        calls.push_back(1);
        ZRN_Dialog::OnOK();
    }
    void OnCancel() override {
        calls.push_back(2);
        if (!keepOnCancel) ZRN_Dialog::OnCancel();
    }
    std::vector<int> calls;
    bool keepOnCancel = false;
};

}  // namespace

TEST(DialogGui, ChildPanelRoutesItsButtonsAsCommands) {
    UiTestResources res;
    QWidget host;
    RecordingDialog panel(300);
    ASSERT_EQ(panel.Create(&host), ZRN_STATUS_OK);
    EXPECT_FALSE(panel.isWindow());
    EXPECT_EQ(panel.parentWidget(), &host);
    // A second Create is refused, and the single 0 in the list below shows that it didn't
    // initialise the panel again.
    EXPECT_EQ(panel.Create(&host), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(panel.calls, (std::vector<int>{0}));
    EXPECT_EQ(panel.GetDlgItemText(1100), L"&Name:");
    panel.SetDlgItemText(1101, L"camera");
    EXPECT_EQ(panel.GetDlgItemAs<QLineEdit>(1101)->text(), QStringLiteral("camera"));
    EXPECT_EQ(panel.GetDlgItem(4242), nullptr);
    EXPECT_EQ(panel.GetDefaultButton(), 1);
    panel.SetDefaultButton(2);
    EXPECT_EQ(panel.GetDefaultButton(), 2);

    panel.keepOnCancel = true;
    // isVisible() needs visible ancestors as well, so the host is shown before the check on the
    // panel means anything.
    host.show();
    panel.GetDlgItemAs<QPushButton>(1116)->click();
    QTest::keyClick(panel.GetDlgItem(1101), Qt::Key_Escape);
    EXPECT_TRUE(panel.isVisible()) << "a panel that keeps itself on Cancel";
    panel.GetDlgItemAs<QPushButton>(1)->click();
    EXPECT_EQ(panel.calls, (std::vector<int>{0, 1116, 2, 1}));
    EXPECT_EQ(panel.result(), 1);
}

TEST(DialogGui, ModalDialogEndsWithTheCodeOfItsButton) {
    UiTestResources res;
    const struct {
        int button;  // 0: Escape
        int expected;
    } cases[] = {{1, 1}, {2, 2}, {0, 2}};
    for (const auto& c : cases) {
        RecordingDialog dialog(302);
        // DoModal blocks until the dialog ends, so the press is queued beforehand and fires once
        // the modal loop runs. The controls are looked up inside the lambda because they don't
        // exist until then.
        QTimer::singleShot(0, &dialog, [&dialog, &c] {
            if (c.button) dialog.GetDlgItemAs<QPushButton>(c.button)->click();
            else QTest::keyClick(dialog.GetDlgItem(1300), Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), c.expected) << c.button;
        EXPECT_TRUE(dialog.isWindow());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modal"));
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "no WS_THICKFRAME: a fixed size";
    }
    RecordingDialog missing(999);
    // No template has this id, so DoModal returns at once with -1, distinct from any button's
    // code.
    EXPECT_EQ(missing.DoModal(), -1);
}
