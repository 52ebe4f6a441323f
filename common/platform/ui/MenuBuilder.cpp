/*
 * Fills Qt menus and menu bars from menu templates and finds entries in them again. AddItems does
 * the work for menus and calls itself for nested pop-ups; the bar has its own loop for the top
 * level and hands the levels below to AddItems. Command entries from either path go through
 * SetupCommand, which stores the id that FindCommand later compares.
 */
#include "platform/ui/MenuBuilder.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include "core/LogSite.h"
#include "core/ResourceStyles.h"
#include "core/TextHelpers.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"

ZRN_SOURCE_FILE();

using namespace ZRN_ResourceStyles;

namespace {

void SetupCommand(QAction* action, const ZRN_MenuItemTemplate& item) {
    ZRN_CommandBinder::SetCommandId(action, item.m_id);
    if (item.m_flags & (MF_GRAYED | MF_INACTIVE)) action->setEnabled(false);
    // Just the items that start checked become checkable here. The order matters, since Qt ignores
    // setChecked on an action that is not checkable.
    if (item.m_flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    std::wstring prompt;
    LoadStringResource(item.m_id, prompt);
    // The part after the line break is cut off: "Open a file\nOpen" leaves "Open a file" as the
    // status tip. A prompt that is empty after the cut sets no tip.
    const size_t cut = prompt.find(L'\n');
    if (cut != std::wstring::npos) prompt.resize(cut);
    if (!prompt.empty()) action->setStatusTip(ZRN_Controls::ToQString(prompt));
}

}  // namespace

// Appends to what the target already holds, so filling the same menu twice doubles its entries.
// The target must not be null; BuildMenu checks that before it calls.
void ZRN_MenuBuilder::AddItems(const std::vector<ZRN_MenuItemTemplate>& items, QMenu* target) {
    for (const ZRN_MenuItemTemplate& item : items) {
        switch (item.m_kind) {
            case ZRN_MenuItemTemplate::ZRN_ITEM_SEPARATOR:
                target->addSeparator();
                break;
            case ZRN_MenuItemTemplate::ZRN_ITEM_POPUP: {
                QMenu* sub = target->addMenu(ZRN_Controls::ToQString(item.m_text));
                // Disabling the menu's action greys the pop-up's entry in its parent. The items
                // inside are still built, with their own states, and FindCommand still reaches
                // them.
                if (item.m_flags & (MF_GRAYED | MF_INACTIVE)) sub->menuAction()->setEnabled(false);
                AddItems(item.m_items, sub);
                break;
            }
            case ZRN_MenuItemTemplate::ZRN_ITEM_COMMAND:
                SetupCommand(target->addAction(ZRN_Controls::ToQString(item.m_text)), item);
                break;
        }
    }
}

ZRN_Status ZRN_MenuBuilder::BuildMenu(const ZRN_MenuTemplate& menu, QMenu* target) {
    if (!target) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    AddItems(menu.m_items, target);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MenuBuilder::BuildMenuBar(const ZRN_MenuTemplate& menu, QMenuBar* bar) {
    if (!bar) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (const ZRN_MenuItemTemplate& item : menu.m_items) {
        switch (item.m_kind) {
            case ZRN_MenuItemTemplate::ZRN_ITEM_SEPARATOR:
                bar->addSeparator();
                break;
            case ZRN_MenuItemTemplate::ZRN_ITEM_POPUP: {
                QMenu* sub = bar->addMenu(ZRN_Controls::ToQString(item.m_text));
                if (item.m_flags & (MF_GRAYED | MF_INACTIVE)) sub->menuAction()->setEnabled(false);
                AddItems(item.m_items, sub);
                break;
            }
            case ZRN_MenuItemTemplate::ZRN_ITEM_COMMAND:
                SetupCommand(bar->addAction(ZRN_Controls::ToQString(item.m_text)), item);
                break;
        }
    }
    return ZRN_STATUS_OK;
}

// Position 0 is the first action of the widget, including any added before the template's. A
// command or separator at the position has no menu and so gives null too.
QMenu* ZRN_MenuBuilder::GetSubMenu(const QWidget* menuOrBar, int32_t position) {
    if (!menuOrBar || position < 0) return nullptr;
    const QList<QAction*> actions = menuOrBar->actions();
    if (position >= actions.size()) return nullptr;
    return actions[position]->menu();
}

QAction* ZRN_MenuBuilder::FindCommand(const QWidget* menuOrBar, int32_t id) {
    if (!menuOrBar) return nullptr;
    for (QAction* action : menuOrBar->actions()) {
        // A pop-up is searched but its own action is not compared with the id. When nothing is
        // found inside, the loop goes on with the next sibling, so with duplicate ids the first in
        // depth-first order wins.
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindCommand(sub, id)) return found;
        } else if (ZRN_CommandBinder::GetCommandId(action) == id) {
            return action;
        }
    }
    return nullptr;
}
