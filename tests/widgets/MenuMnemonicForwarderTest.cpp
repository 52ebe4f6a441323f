/*
 * Presses keys in a second top-level window and checks which of them open a menu of the main
 * frame. The panel offers its events to the forwarder, which has taken the letters from the
 * frame's menu bar in SetOwner, so the menus are added before that call. A forwarded key is
 * consumed, and its menu opens later from the event loop.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <vector>
#include "platform/ui/PreTranslateTarget.h"
#include "support/TestApplication.h"
#include "widgets/MenuMnemonicForwarder.h"

namespace {

// A window of its own (as a floating panel is) that asks the forwarder first about its keys.
class PanelWindow : public QWidget, public ZRN_PreTranslateTarget {
public:
    PanelWindow() {
        ZRN_PreTranslateTarget::EnsureFilter();
        edit = new QLineEdit(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
    }
    bool PreTranslateMessage(QObject*, QEvent* event) override {
        return ZRN_MenuMnemonicForwarder::Instance().ForwardSysKey(event);
    }
    QLineEdit* edit;
};

bool AnyMenuOpen(QMainWindow& frame) {
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu() && a->menu()->isVisible()) return true;
    return false;
}

}  // namespace

TEST(MenuMnemonicForwarderGui, AltAndAMainMenuLetterOpensThatMenuFromAnotherWindow) {
    ZrnTestApp();
    QMainWindow frame;
    QMenu* file = frame.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"));
    for (const char* title : {"&Device", "&log", "Plain", "Last&", "&View", "&Help"})
        frame.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("x"));
    ZRN_MenuMnemonicForwarder& forwarder = ZRN_MenuMnemonicForwarder::Instance();
    // The forwarder is a single shared instance and may already hold letters from an earlier
    // owner, so only those added by SetOwner are compared.
    const size_t before = forwarder.GetMnemonics().size();
    forwarder.SetOwner(&frame);
    const std::vector<char16_t> added(forwarder.GetMnemonics().begin() + static_cast<long>(before),
                                      forwarder.GetMnemonics().end());
    // Letters keep their case and the order of the menus. "Plain" has no ampersand and "Last&" has
    // nothing after it, so neither gives a letter.
    EXPECT_EQ(added, (std::vector<char16_t>{u'F', u'D', u'l', u'V', u'H'}));
    frame.show();

    PanelWindow panel;
    panel.show();
    // A letter that is no mnemonic (Q), and one whose mnemonic is lower case (L), reach the panel.
    QTest::keyClick(panel.edit, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(panel.edit, Qt::Key_L, Qt::AltModifier);
    // F is a known letter, but Ctrl held together with Alt must keep it from opening the menu.
    QTest::keyClick(panel.edit, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    // Menus open after the key event, so pending events must run before a closed menu proves
    // anything.
    QCoreApplication::processEvents();
    EXPECT_FALSE(AnyMenuOpen(frame));

    // Drops whatever the earlier keys typed, so that the empty edit below speaks for Alt+F alone.
    panel.edit->clear();
    QTest::keyClick(panel.edit, Qt::Key_F, Qt::AltModifier);
    EXPECT_FALSE(file->isVisible()) << "the menu opens after the key's own event";
    QTRY_VERIFY_WITH_TIMEOUT(file->isVisible(), 2000);
    EXPECT_EQ(frame.menuBar()->activeAction(), file->menuAction());
    EXPECT_TRUE(panel.edit->text().isEmpty()) << "the key never reached the panel";
    file->hide();
}
