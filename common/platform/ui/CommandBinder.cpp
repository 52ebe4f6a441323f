#include "platform/ui/CommandBinder.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandTarget.h"

namespace {
const char* const kCommandId = "zrnCommand";
const char* const kBound = "zrnCommandBinder";
}  // namespace

ZRN_CommandBinder::ZRN_CommandBinder(ZRN_CommandTarget* target, QObject* parent) : QObject(parent), m_target(target) {
    m_timer.setInterval(ZRN_TOOLBAR_UPDATE_MS);
    connect(&m_timer, &QTimer::timeout, this, [this] { UpdateToolBars(); });
}

void ZRN_CommandBinder::SetCommandId(QAction* action, int32_t id) {
    if (action) action->setProperty(kCommandId, id);
}

int32_t ZRN_CommandBinder::GetCommandId(const QAction* action) {
    return action ? action->property(kCommandId).toInt() : 0;
}

void ZRN_CommandBinder::Run(QAction* action) {
    const int32_t id = GetCommandId(action);
    if (id != 0 && m_target) m_target->ExecuteCommand(id);
}

void ZRN_CommandBinder::UpdateAction(QAction* action) {
    const int32_t id = GetCommandId(action);
    if (id == 0 || !m_target) return;
    ZRN_CmdUI ui(id, action);
    m_target->UpdateCommandUI(ui, m_disableIfNoHandler);
}

void ZRN_CommandBinder::BindMenu(QMenu* menu) {
    if (!menu || menu->property(kBound).value<QObject*>() == this) return;
    menu->setProperty(kBound, QVariant::fromValue<QObject*>(this));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (m_opening) m_opening(menu);
        UpdateMenu(menu);
    });
    // Parent menus repeat the signal of their pop-ups; each action runs from its own menu.
    connect(menu, &QMenu::triggered, this, [this, menu](QAction* action) {
        if (menu->actions().contains(action)) Run(action);
    });
    for (QAction* action : menu->actions())
        if (action->menu()) BindMenu(action->menu());
}

void ZRN_CommandBinder::BindMenuBar(QMenuBar* bar) {
    if (!bar) return;
    for (QAction* action : bar->actions())
        if (action->menu()) BindMenu(action->menu());
    connect(bar, &QMenuBar::triggered, this, [this, bar](QAction* action) {
        if (bar->actions().contains(action) && !action->menu()) Run(action);
    });
}

void ZRN_CommandBinder::BindToolBar(QToolBar* bar) {
    if (!bar) return;
    m_toolBars.emplace_back(bar);
    connect(bar, &QToolBar::actionTriggered, this, [this](QAction* action) { Run(action); });
    if (!m_timer.isActive()) m_timer.start();
}

void ZRN_CommandBinder::UpdateMenu(QMenu* menu) {
    if (!menu) return;
    for (QAction* action : menu->actions()) {
        if (action->menu()) BindMenu(action->menu());
        else if (!action->isSeparator()) UpdateAction(action);
    }
}

void ZRN_CommandBinder::UpdateToolBars() {
    for (auto& bar : m_toolBars) {
        if (!bar || !bar->isVisible()) continue;
        for (QAction* action : bar->actions())
            if (!action->isSeparator()) UpdateAction(action);
    }
}
