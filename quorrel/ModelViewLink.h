#pragma once
#include <QLabel>

// The link control of the panels: rich text whose links open, on the panel's own background.
class ZRN_ModelViewLink : public QLabel {
public:
    explicit ZRN_ModelViewLink(QWidget* parent = nullptr) : QLabel(parent) {
        setAutoFillBackground(false);
        setTextFormat(Qt::RichText);
        setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    }
};
