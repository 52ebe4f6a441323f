#pragma once
#include <QSize>
#include "BaseToolBar.h"

class ZRN_CommandBinder;
class ZRN_ModelViewDialog;

// The toolbar inside a panel: its buttons take their state from the panel's update handlers and
// run the panel's commands, their tooltips come from the panel, and it shows the panel's
// background colour.
class ZRN_ModelViewDialogToolBar : public ZRN_BaseToolBar {
public:
    explicit ZRN_ModelViewDialogToolBar(QWidget* parent = nullptr);

    // The nearest panel among the ancestors; null when none.
    ZRN_ModelViewDialog* FindPanel() const;
    // Binds the buttons to the nearest panel (after the bar is placed in it).
    void BindToPanel();
    // The widths of all buttons added up, and the greatest height; 0 x 0 without buttons.
    QSize GetButtonsSize() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZRN_CommandBinder* m_binder = nullptr;
};
