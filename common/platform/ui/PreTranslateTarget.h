#pragma once

class QEvent;
class QObject;

// A window that sees the keyboard and mouse events of everything inside it before they are
// delivered: for an event sent to a widget, the targets among the widget and its ancestors are
// asked in turn, from the widget outwards, and the first that answers true consumes it.
// For a key, the shortcut check (QEvent::ShortcutOverride) comes first; accepting it there keeps
// a shortcut from taking the key away before the key press is offered.
class ZRN_PreTranslateTarget {
public:
    virtual ~ZRN_PreTranslateTarget() = default;
    virtual bool PreTranslateMessage(QObject* receiver, QEvent* event) = 0;

    // Installs the application-wide filter that offers the events (once; needs the application).
    static void EnsureFilter();
};
