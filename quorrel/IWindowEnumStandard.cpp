/*
 * Walks a widget tree step by step, with the caller's pointer as the position: GetChild goes down
 * and GetNext goes sideways, and the object itself holds just the top window.
 */
#include "IWindowEnumStandard.h"
#include <QWidget>

namespace {
QWidget* FirstChildWidget(QWidget* parent) {
    for (QObject* child : parent->children()) {
        // Layouts and other plain objects are children too, and a dialog is a window of its own
        // despite its parent; both are passed over.
        if (QWidget* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) return widget;
    }
    return nullptr;
}
}  // namespace

ZRN_Status ZRN_IWindowEnumStandard::GetChild(QWidget*& window) {
    // The QPointer turns null once the top widget is destroyed, so a walk started after that ends
    // at once.
    window = window ? FirstChildWidget(window) : m_top.data();
    return window ? ZRN_STATUS_OK : ZRN_STATUS_NO_MORE_ITEMS;
}

ZRN_Status ZRN_IWindowEnumStandard::GetNext(QWidget*& window) {
    if (!window) {
        window = m_top.data();
    } else {
        QWidget* parent = window->parentWidget();
        QWidget* next = nullptr;
        if (parent) {
            const QObjectList& siblings = parent->children();
            bool found = false;
            for (QObject* child : siblings) {
                QWidget* widget = qobject_cast<QWidget*>(child);
                if (!widget || widget->isWindow()) continue;
                // With children A, B and C, window A sets found at A and the next round returns B;
                // for C the loop runs out and next stays null.
                if (found) {
                    next = widget;
                    break;
                }
                found = widget == window;
            }
        }
        window = next;
    }
    return window ? ZRN_STATUS_OK : ZRN_STATUS_NO_MORE_ITEMS;
}
