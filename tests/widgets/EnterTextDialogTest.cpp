/*
 * Drives the text entry dialog in two ways: created without a modal loop, to look at its controls
 * while the edit changes, and through PromptForText, which runs until an action queued beforehand
 * has closed the dialog. Either way the resources must be installed first and stay so while the
 * dialog is in use.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include "platform/ui/Resources.h"
#include "support/TestApplication.h"
#include "widgets/EnterTextDialog.h"

namespace {

// The controller's own resources, whose template 170 the dialog is built from.
class ControllerResources {
public:
    ControllerResources() {
        ZrnTestApp();
        EXPECT_EQ(resources.Load(QString::fromLatin1(ZRN_SOURCE_DIR) + QStringLiteral("/quorrel/Quorrel.rc")),
                  ZRN_STATUS_OK);
        ZRN_Resources::Install(&resources);
    }
    // A destructor's body runs before its members are destroyed, so the installed pointer is
    // cleared while the resources still exist.
    ~ControllerResources() { ZRN_Resources::Install(nullptr); }
    ZRN_Resources resources;
};

// Acts on the modal dialog once it runs.
void WhenModal(std::function<void(ZRN_EnterTextDialog&)> act) {
    // A zero timer fires only once an event loop runs, so an action queued before PromptForText is
    // carried out inside the dialog's own loop. The action is captured by copy because this
    // function has returned by then.
    QTimer::singleShot(0, [act] {
        auto* dialog = dynamic_cast<ZRN_EnterTextDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

QLineEdit* Edit(ZRN_EnterTextDialog& d) { return d.GetDlgItemAs<QLineEdit>(ZRN_EnterTextDialog::ZRN_ID_EDIT); }

}  // namespace

TEST(EnterTextDialogGui, OkOnlyWithTextAndEnterCancelsOnAnEmptyEdit) {
    ControllerResources res;
    ZRN_EnterTextDialog dialog(0xE000, 132);
    dialog.SetText(L"Panel 1");
    ASSERT_EQ(dialog.Create(), ZRN_STATUS_OK);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ZOV Quorrel"));
    EXPECT_EQ(dialog.GetDlgItemAs<QLabel>(ZRN_EnterTextDialog::ZRN_ID_PROMPT)->text(), QStringLiteral("Simulator"));
    QWidget* ok = dialog.GetDlgItem(1);
    EXPECT_EQ(Edit(dialog)->text(), QStringLiteral("Panel 1"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.GetDefaultButton(), 1);
    Edit(dialog)->clear();
    EXPECT_FALSE(ok->isEnabled());
    // With no text the default moves from button 1 (OK) to button 2 (Cancel), which is why Enter
    // on an empty edit cancels in the next test.
    EXPECT_EQ(dialog.GetDefaultButton(), 2);
    QTest::keyClick(Edit(dialog), Qt::Key_A);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.GetDefaultButton(), 1);
}

TEST(EnterTextDialogGui, PromptForTextChangesTheCallersTextOnlyOnOk) {
    ControllerResources res;
    const struct {
        const char* name;
        std::function<void(ZRN_EnterTextDialog&)> act;
        bool answer;
        const wchar_t* text;
    } cases[] = {
        {"OK", [](ZRN_EnterTextDialog& d) {
             Edit(d)->setText(QStringLiteral("New layout"));
             d.GetDlgItemAs<QPushButton>(1)->click();
         }, true, L"New layout"},
        {"Enter with text", [](ZRN_EnterTextDialog& d) {
             Edit(d)->setText(QStringLiteral("Typed"));
             QTest::keyClick(Edit(d), Qt::Key_Return);
         }, true, L"Typed"},
        {"Enter on an empty edit", [](ZRN_EnterTextDialog& d) {
             Edit(d)->clear();
             QTest::keyClick(Edit(d), Qt::Key_Return);
         }, false, L"Layout"},
        {"Cancel", [](ZRN_EnterTextDialog& d) {
             Edit(d)->setText(QStringLiteral("Thrown away"));
             d.GetDlgItemAs<QPushButton>(2)->click();
         }, false, L"Layout"},
    };
    for (const auto& c : cases) {
        // Set anew for each case: the two cancelled ones must leave "Layout" as it was, even where
        // the edit already held "Thrown away".
        std::wstring text = L"Layout";
        WhenModal(c.act);
        EXPECT_EQ(ZRN_EnterTextDialog::PromptForText(0xE000, 132, text), c.answer) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}
