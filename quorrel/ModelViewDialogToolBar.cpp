/*
 * Connects a toolbar to the panel that contains it. FindPanel climbs the parent chain at each use,
 * so BindToPanel does nothing until the bar has been placed inside a panel. Tooltips take another
 * path: event() installs the bar as a filter on its child widgets, and eventFilter answers their
 * tooltip events with the panel's text for the button's command.
 */
#include "ModelViewDialogToolBar.h"
#include <QAction>
#include <QChildEvent>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include "ModelViewDialog.h"
#include "platform/ui/CommandBinder.h"
#include "widgets/UIColors.h"

ZRN_ModelViewDialogToolBar::ZRN_ModelViewDialogToolBar(QWidget* parent) : ZRN_BaseToolBar(parent) {
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, GetUIColors().GetQColor(2));
    colors.setColor(QPalette::Button, GetUIColors().GetQColor(2));
    setPalette(colors);
}

ZRN_ModelViewDialog* ZRN_ModelViewDialogToolBar::FindPanel() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* panel = dynamic_cast<ZRN_ModelViewDialog*>(w)) return panel;
    }
    return nullptr;
}

void ZRN_ModelViewDialogToolBar::BindToPanel() {
    ZRN_ModelViewDialog* panel = FindPanel();
    if (!panel) return;
    // The old binder goes first, so that binding again does not leave two of them serving the same
    // buttons.
    delete m_binder;
    m_binder = new ZRN_CommandBinder(panel, this);
    m_binder->BindToolBar(this);
    m_binder->UpdateToolBars();
}

QSize ZRN_ModelViewDialogToolBar::GetButtonsSize() const {
    int width = 0, height = 0;
    for (QAction* action : actions()) {
        if (QWidget* button = widgetForAction(action)) {
            // Hints of 24 x 22 and 30 x 20 give 54 x 22; spacing and margins of the bar are not
            // included.
            const QSize size = button->sizeHint();
            width += size.width();
            height = std::max(height, size.height());
        }
    }
    return QSize(width, height);
}

bool ZRN_ModelViewDialogToolBar::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        // Qt may send ChildAdded before the child is fully constructed, so only its being a widget
        // is tested here; eventFilter checks for a tool button later.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    }
    return ZRN_BaseToolBar::event(event);
}

bool ZRN_ModelViewDialogToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* button = qobject_cast<QToolButton*>(watched);
        ZRN_ModelViewDialog* panel = FindPanel();
        if (button && panel && button->defaultAction()) {
            const std::wstring text = panel->ToolTipText(ZRN_CommandBinder::GetCommandId(button->defaultAction()));
            auto* help = static_cast<QHelpEvent*>(event);
            if (text.empty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), QString::fromStdWString(text), button);
            return true;
        }
    }
    return ZRN_BaseToolBar::eventFilter(watched, event);
}
