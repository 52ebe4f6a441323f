#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class ZRN_CommandTarget;

// Connects menus and toolbars to a command target: an action that carries a command id runs
// that command when triggered, and takes its enabled, checked and radio state from the target's
// update handlers - a menu's items when the menu is about to show (pop-ups below it included,
// also those added later), a toolbar's buttons on a short timer while the bar is visible.
// With "disable if no handler" (the default), an item whose command nobody handles is disabled.
class ZRN_CommandBinder : public QObject {
public:
    static constexpr int ZRN_TOOLBAR_UPDATE_MS = 100;

    explicit ZRN_CommandBinder(ZRN_CommandTarget* target, QObject* parent = nullptr);

    void SetDisableIfNoHandler(bool on) { m_disableIfNoHandler = on; }
    // Called with each menu about to show, before its items are updated: the place to rebuild
    // the items of menus filled at run time.
    void SetMenuOpeningHandler(std::function<void(QMenu*)> handler) { m_opening = std::move(handler); }

    void BindMenu(QMenu* menu);
    void BindMenuBar(QMenuBar* bar);
    void BindToolBar(QToolBar* bar);

    // The update pass of one menu, or of every bound toolbar, at once.
    void UpdateMenu(QMenu* menu);
    void UpdateToolBars();

    // The command id an action carries (0: none).
    static void SetCommandId(QAction* action, int32_t id);
    static int32_t GetCommandId(const QAction* action);

private:
    void Run(QAction* action);
    void UpdateAction(QAction* action);

    ZRN_CommandTarget* m_target;
    bool m_disableIfNoHandler = true;
    std::function<void(QMenu*)> m_opening;
    std::vector<QPointer<QToolBar>> m_toolBars;
    QTimer m_timer;
};
