#include "platform/ui/HelpKeyFilter.h"
#include <QEvent>
#include <QKeyEvent>
#include "platform/ui/UIHooks.h"

bool ZRN_HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // A key its control does not take goes on to the window, where this filter sees it.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return QObject::eventFilter(watched, event);
    ZRN_UIHooks::Get()->ShowHelp(m_page);
    return true;
}
