/*
 * Checks the way of a command from a menu, toolbar button or shortcut to its handler, and the way
 * of the enabled and checked state back to the widgets. TestTarget supplies the handlers and
 * counts the runs by id; a binder asks it for state when a menu opens or the toolbar timer ticks,
 * and the tests then trigger actions and compare the counts. Further tests cover strip pictures at
 * several densities, the key text of accelerators, routing from one target to another, and
 * messages delivered later through the event queue.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <map>
#include <memory>
#include <vector>
#include "UiTestSupport.h"
#include "core/ResourceStyles.h"
#include "platform/ui/AcceleratorBuilder.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/PrivateMessage.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ToolBarBuilder.h"

using namespace ZRN_ResourceStyles;

namespace {

// Connect runs while allowed; Disconnect is always disabled by its update; the radio pair marks
// B; the layout range has its handlers; "Nobody" (32790) and Clear Log (32781) have no handler.
class TestTarget : public ZRN_CommandTarget {
public:
    // The handlers capture this and read connectAllowed when they are called, so a test can flip
    // the flag between two updates without registering anything again.
    TestTarget() {
        AddCommand(32771, [this] { ++runs[32771]; });
        AddUpdate(32771, [this](ZRN_CmdUI& ui) { ui.Enable(connectAllowed); });
        AddCommand(32772, [this] { ++runs[32772]; });
        AddUpdate(32772, [](ZRN_CmdUI& ui) { ui.Enable(false); });
        AddCommandRange(32801, 32802, [this](int32_t id) { ++runs[id]; });
        // The mark depends on the id alone, not on which command ran last: triggering 32801 does
        // not move it away from 32802.
        AddUpdateRange(32801, 32802, [](ZRN_CmdUI& ui) { ui.SetRadio(ui.GetId() == 32802); });
        // This range has no update handler; having a command handler is enough for its items to be
        // enabled.
        AddCommandRange(32993, 33057, [this](int32_t id) { ++runs[id]; });
    }
    bool connectAllowed = true;
    // An id gets an entry only when its handler runs, so comparing the whole map also proves that
    // no other command ran.
    std::map<int32_t, int> runs;
};

// popup() returns at once, unlike exec(), so the test goes on while the menu is open; the short
// wait lets its events run. The caller hides the menu again.
QMenu* OpenMenu(QMenu* menu) {
    menu->popup(QPoint(10, 10));
    QTest::qWait(20);
    return menu;
}

}  // namespace

TEST(CommandsGui, MenusTakeTheirStateWhenTheyOpenAndRunTheirCommands) {
    UiTestResources res;
    QMainWindow window;
    ASSERT_EQ(ZRN_MenuBuilder::BuildMenuBar(*res.resources.FindMenu(128), window.menuBar()), ZRN_STATUS_OK);
    TestTarget target;
    ZRN_CommandBinder binder(&target);
    std::vector<QString> opened;
    // A menu filled at run time: its placeholder replaced by the real items before the update.
    binder.SetMenuOpeningHandler([&opened](QMenu* menu) {
        opened.push_back(menu->title());
        if (menu->title() != QStringLiteral("&Layouts")) return;
        // clear() deletes the actions the menu owns, so a second opening would not pile up items,
        // but pointers to the old ones are dead. The new items get 32993 and 32994, both inside
        // TestTarget's range.
        menu->clear();
        for (int i = 0; i < 2; ++i)
            ZRN_CommandBinder::SetCommandId(menu->addAction(QStringLiteral("Layout %1").arg(i)), 32993 + i);
    });
    binder.BindMenuBar(window.menuBar());
    window.show();

    QMenu* file = ZRN_MenuBuilder::GetSubMenu(window.menuBar(), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), QStringLiteral("&File"));
    QAction* connect = ZRN_MenuBuilder::FindCommand(window.menuBar(), 32771);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->text(), QStringLiteral("&Connect\tCtrl+O"));
    EXPECT_EQ(connect->statusTip(), QStringLiteral("Connect to a camera"));
    // No menu has been opened yet, so the disabled state checked here comes from the menu resource
    // and not from an update.
    QAction* status = ZRN_MenuBuilder::FindCommand(window.menuBar(), 32810);
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isEnabled()) << "GRAYED";

    // The flag must change before the menu opens, as that is when the state is fetched.
    target.connectAllowed = false;
    OpenMenu(file);
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_FALSE(ZRN_MenuBuilder::FindCommand(file, 32772)->isEnabled());
    EXPECT_FALSE(ZRN_MenuBuilder::FindCommand(file, 32790)->isEnabled()) << "no handler: disabled";
    QAction* radioA = ZRN_MenuBuilder::FindCommand(file, 32801);
    QAction* radioB = ZRN_MenuBuilder::FindCommand(file, 32802);
    EXPECT_FALSE(radioA->isChecked());
    EXPECT_TRUE(radioB->isChecked());
    // Qt draws a radio mark instead of a tick for a checkable action in an exclusive group, so the
    // group is what is checked.
    ASSERT_NE(radioB->actionGroup(), nullptr);
    EXPECT_TRUE(radioB->actionGroup()->isExclusive()) << "drawn as a radio mark";
    file->hide();

    target.connectAllowed = true;
    OpenMenu(file);
    EXPECT_TRUE(connect->isEnabled());
    // trigger() does nothing on a disabled action, so the counts compared below also show that the
    // items were enabled.
    connect->trigger();
    radioA->trigger();
    file->hide();

    // Positions count from 0, so this is the fifth entry of File. It is opened directly, without
    // opening File a third time.
    QMenu* layouts = ZRN_MenuBuilder::GetSubMenu(file, 4);
    ASSERT_NE(layouts, nullptr);
    OpenMenu(layouts);
    // Two items and no more: the placeholder was gone before the menu was shown. The second one
    // carries 32993 + 1 = 32994, the id expected in the counts.
    ASSERT_EQ(layouts->actions().size(), 2);
    EXPECT_TRUE(layouts->actions()[1]->isEnabled());
    layouts->actions()[1]->trigger();
    layouts->hide();
    EXPECT_EQ(target.runs, (std::map<int32_t, int>{{32771, 1}, {32801, 1}, {32994, 1}}));
    // The handler runs at every opening, not once for each menu, so File is listed twice.
    EXPECT_EQ(opened,
              (std::vector<QString>{QStringLiteral("&File"), QStringLiteral("&File"), QStringLiteral("&Layouts")}));

    // A context-menu resource: pop-ups found by position, separators counted.
    QMenu context;
    ASSERT_EQ(ZRN_MenuBuilder::BuildMenu(*res.resources.FindMenu(165), &context), ZRN_STATUS_OK);
    EXPECT_EQ(ZRN_MenuBuilder::GetSubMenu(&context, 0)->title(), QStringLiteral("__DNT__GENERAL"));
    // A position that holds no pop-up gives null, so callers must check the result before they use
    // it.
    EXPECT_EQ(ZRN_MenuBuilder::GetSubMenu(&context, 1), nullptr);
    EXPECT_EQ(ZRN_MenuBuilder::GetSubMenu(&context, 2)->title(), QStringLiteral("__DNT__TEXT_STATIC"));
    EXPECT_EQ(ZRN_MenuBuilder::GetSubMenu(&context, 3), nullptr);
}

TEST(CommandsGui, ToolbarButtonsFollowTheUpdateHandlersOnTheTimer) {
    UiTestResources res;
    QMainWindow window;
    auto* bar = window.addToolBar(QStringLiteral("Standard"));
    ASSERT_EQ(ZRN_ToolBarBuilder::Build(128, bar), ZRN_STATUS_OK);
    // The refused build must leave the bar alone: buttons added by it would break the count of
    // four below.
    EXPECT_EQ(ZRN_ToolBarBuilder::Build(129, bar), ZRN_STATUS_INVALID_PARAMETER);
    const QList<QAction*> actions = bar->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[0]->toolTip(), QStringLiteral("Connect"));
    EXPECT_EQ(actions[0]->statusTip(), QStringLiteral("Connect to a camera"));
    // A text without a status part serves as both tooltip and status tip.
    EXPECT_EQ(actions[3]->toolTip(), QStringLiteral("Only a tooltip"));
    EXPECT_EQ(actions[3]->statusTip(), QStringLiteral("Only a tooltip"));
    // The third button's picture is the third image of the strip (blue).
    const QImage third = actions[3]->icon().pixmap(16, 16).toImage();
    // The separator takes index 1 among the actions but no picture, so action 3 shows image 3. Its
    // centre is painted and its corner is clear.
    EXPECT_EQ(third.pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(third.pixel(0, 0)), 0);

    TestTarget target;
    ZRN_CommandBinder binder(&target);
    binder.BindToolBar(bar);
    window.show();
    // Three timer periods leave room for a late tick on a busy machine.
    QTest::qWait(3 * ZRN_CommandBinder::ZRN_TOOLBAR_UPDATE_MS);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_FALSE(actions[3]->isEnabled());
    target.connectAllowed = false;
    QTest::qWait(3 * ZRN_CommandBinder::ZRN_TOOLBAR_UPDATE_MS);
    EXPECT_FALSE(actions[0]->isEnabled());
    target.connectAllowed = true;
    // Updates the buttons at once; without this call the new state would show only after the next
    // tick.
    binder.UpdateToolBars();
    EXPECT_TRUE(actions[0]->isEnabled());
    actions[0]->trigger();
    EXPECT_EQ(target.runs[32771], 1);
}

// A picture drawn as an SVG file renders at any density: twice the size at scale 2, marked so
// that it paints at its natural size, and a toolbar's buttons carry it at both densities.
TEST(CommandsGui, DrawnPicturesRenderSharpAtEveryDensity) {
    UiTestResources res;
    // The strip holds two pictures of 16 by 16 side by side, hence 32 by 16.
    EXPECT_EQ(res.resources.GetBitmapSize(130), QSize(32, 16));
    const QImage plain = res.resources.LoadBitmap(130);
    ASSERT_EQ(plain.size(), QSize(32, 16));
    EXPECT_EQ(plain.devicePixelRatio(), 1.0);
    const QImage dense = res.resources.LoadBitmap(130, 2.0);
    ASSERT_EQ(dense.size(), QSize(64, 32));
    EXPECT_EQ(dense.devicePixelRatio(), 2.0);
    EXPECT_EQ(dense.deviceIndependentSize(), QSizeF(32, 16));
    // At scale 2 the first picture covers pixels 0 to 31, so its centre is at (16, 16).
    EXPECT_EQ(dense.pixel(16, 16), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(dense.pixel(0, 0)), 0) << "transparent around the drawing";
    // The edge of the disc is smooth: partly covered pixels, neither clear nor whole.
    bool partial = false;
    // Walks the middle row from the left edge towards the centre and stops at the first pixel with
    // an alpha between 1 and 254.
    for (int x = 0; x < 16 && !partial; ++x) partial = qAlpha(dense.pixel(x, 16)) > 0 && qAlpha(dense.pixel(x, 16)) < 255;
    EXPECT_TRUE(partial);
    // The second image cut at that density keeps it.
    const QImage second = ZRN_Resources::CutStripImage(dense, 1, QSize(16, 16));
    // The cut size is given in natural units: 16 by 16 at scale 2 takes 32 by 32 pixels, here from
    // x = 32 on.
    ASSERT_EQ(second.size(), QSize(32, 32));
    EXPECT_EQ(second.devicePixelRatio(), 2.0);
    EXPECT_EQ(second.pixel(16, 16), qRgb(0, 0, 255));
    // Index 2 would start at x = 64, just past the strip's end, and gives a null image.
    EXPECT_TRUE(ZRN_Resources::CutStripImage(dense, 2, QSize(16, 16)).isNull());
    // Filling a size of its own, with no scale mark.
    const QImage filled = res.resources.RenderBitmap(130, QSize(96, 48));
    // Three times the natural size: each picture is 48 pixels wide, so the first one's centre is
    // at (24, 24).
    ASSERT_EQ(filled.size(), QSize(96, 48));
    EXPECT_EQ(filled.pixel(24, 24), qRgb(255, 0, 0));
    // The grey form of a drawing.
    EXPECT_EQ(res.resources.LoadGreyBitmap(130, 2.0).pixel(16, 16), qRgb(76, 76, 76));

    QMainWindow window;
    auto* bar = window.addToolBar(QStringLiteral("Drawn"));
    ASSERT_EQ(ZRN_ToolBarBuilder::Build(130, bar), ZRN_STATUS_OK);
    const QList<QAction*> actions = bar->actions();
    ASSERT_EQ(actions.size(), 2);
    const QList<QSize> sizes = actions[1]->icon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32))) << sizes.size();
    // An icon does not enlarge its pictures, so 32 by 32 pixels here means that the dense one was
    // used.
    const QImage blue = actions[1]->icon().pixmap(QSize(16, 16), 2.0).toImage();
    EXPECT_EQ(blue.size(), QSize(32, 32));
    EXPECT_EQ(blue.pixel(16, 16), qRgb(0, 0, 255));
}

// No menu opens and no toolbar is bound here, so the enabled state has to be asked from the target
// at the key press itself.
TEST(CommandsGui, AcceleratorsSendEnabledCommandsOnly) {
    UiTestResources res;
    QMainWindow window;
    TestTarget target;
    ASSERT_EQ(ZRN_AcceleratorBuilder::Install(*res.resources.FindAccelerators(128), &window, &target,
                                              Qt::ApplicationShortcut),
              ZRN_STATUS_OK);
    window.show();
    // Shortcuts act in the active window; made active here, without the display's focus, which
    // other test programs on the same display may hold.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);  // disabled by its update
    target.connectAllowed = false;
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_F5);  // no handler
    // Of the four key presses only the first counts: the second Ctrl+O came after the flag was
    // cleared.
    EXPECT_EQ(target.runs, (std::map<int32_t, int>{{32771, 1}}));
}

TEST(Commands, AcceleratorKeysAndRouting) {
    // Entries with FVIRTKEY hold a key code, the others a character: control character 5 becomes
    // Ctrl+E, and a plain 'a' becomes the key A without Shift. A code with no matching key gives
    // an empty sequence.
    const struct {
        ZRN_AcceleratorEntry entry;
        const char* keys;
    } cases[] = {
        {{'O', FVIRTKEY | FCONTROL, 1}, "Ctrl+O"},
        {{0x74, FVIRTKEY, 1}, "F5"},
        {{0x09, FVIRTKEY | FCONTROL | FSHIFT, 1}, "Ctrl+Shift+Tab"},
        {{'1', FVIRTKEY | FCONTROL | FALT, 1}, "Ctrl+Alt+1"},
        {{0x2E, FVIRTKEY | FSHIFT, 1}, "Shift+Del"},
        {{5, 0, 1}, "Ctrl+E"},
        {{'a', 0, 1}, "A"},
        {{0x07, FVIRTKEY, 1}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZRN_AcceleratorBuilder::ToKeySequence(c.entry).toString(), QString::fromLatin1(c.keys)) << c.keys;

    // A window that offers a command to another target first.
    struct Frame : ZRN_CommandTarget {
        // Not owned: the target must outlive its use here. Null means that the frame handles
        // everything itself.
        ZRN_CommandTarget* panel = nullptr;
        // Commands and state updates both pass through here, so one override routes the two alike.
        // True from the panel ends the search; otherwise the frame's own handlers are tried.
        bool OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) override {
            if (panel && panel->OnCmdMsg(id, code, ui)) return true;
            return ZRN_CommandTarget::OnCmdMsg(id, code, ui);
        }
    };
    int frameRuns = 0, panelRuns = 0;
    ZRN_CommandTarget panel;
    panel.AddCommand(7, [&panelRuns] { ++panelRuns; });
    Frame frame;
    frame.AddCommand(7, [&frameRuns] { ++frameRuns; });
    frame.AddCommand(8, [&frameRuns] { ++frameRuns; });
    frame.panel = &panel;
    // Both targets handle 7 and the panel wins; 8 falls through to the frame; 9 has no handler and
    // gives false. That leaves one run on each side.
    EXPECT_TRUE(frame.ExecuteCommand(7));
    EXPECT_TRUE(frame.ExecuteCommand(8));
    EXPECT_FALSE(frame.ExecuteCommand(9));
    EXPECT_EQ(panelRuns, 1);
    EXPECT_EQ(frameRuns, 1);
    ZRN_CmdUI ui(9);
    // With true, an id without a handler is disabled; with false, below, its state is left
    // untouched.
    frame.UpdateCommandUI(ui, true);
    EXPECT_TRUE(ui.IsEnableChanged());
    EXPECT_FALSE(ui.IsEnabled());
    // A fresh object is needed, as the first one already carries the mark of a change.
    ZRN_CmdUI kept(9);
    frame.UpdateCommandUI(kept, false);
    EXPECT_FALSE(kept.IsEnableChanged());
}

namespace {

class MessageReceiver : public QObject {
public:
    bool event(QEvent* e) override {
        // From() gives null for other events; those must go on to QObject, which handles its own
        // kinds, such as timers and deferred deletion.
        if (const ZRN_PrivateMessage* m = ZRN_PrivateMessage::From(e)) {
            seen.push_back({static_cast<intptr_t>(m->GetMessage()), m->GetWParam(), m->GetLParam()});
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::vector<intptr_t>> seen;
};

}  // namespace

TEST(Commands, PrivateMessagesRunAfterTheEventInPostingOrder) {
    ZrnTestApp();
    MessageReceiver receiver;
    ZRN_PrivateMessage::Post(&receiver, 0x8001, 1, 0);
    // The -1 entry marks the place of the function among the messages: it has to land between the
    // two posts.
    ZRN_PrivateMessage::RunLater(&receiver, [&receiver] { receiver.seen.push_back({-1}); });
    ZRN_PrivateMessage::Post(&receiver, 0x8001, 4, -7);
    // Posting only queues; nothing may reach the receiver before the event loop runs.
    EXPECT_TRUE(receiver.seen.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.seen, (std::vector<std::vector<intptr_t>>{{0x8001, 1, 0}, {-1}, {0x8001, 4, -7}}));

    // Nothing runs for a receiver that is gone.
    bool ran = false;
    auto* gone = new MessageReceiver;
    ZRN_PrivateMessage::Post(gone, 0x8001, 2, 0);
    ZRN_PrivateMessage::RunLater(gone, [&ran] { ran = true; });
    // Deleted while both are still queued: Qt drops the events posted to an object when it is
    // destroyed, and the function must not run either.
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
