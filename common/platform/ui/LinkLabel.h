#pragma once
#include <QLabel>

class QFocusEvent;

// The window of a link control: a label whose links the mouse and the keyboard follow. Entered
// with Tab (or Shift+Tab) its first (or last) link takes the focus at once, so that each link is
// one stop of the window's Tab order and a further Tab after the last link goes on to the next
// control, as with a link control.
class ZRN_LinkLabel : public QLabel {
public:
    explicit ZRN_LinkLabel(QWidget* parent = nullptr) : QLabel(parent) {}

protected:
    void focusInEvent(QFocusEvent* event) override;
};
