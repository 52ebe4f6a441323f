#pragma once
#include <QSlider>

// The track bar of the panels: it paints no background of its own, so the panel's shows.
class ZRN_ModelViewSlider : public QSlider {
public:
    explicit ZRN_ModelViewSlider(QWidget* parent = nullptr) : QSlider(Qt::Horizontal, parent) {
        setAutoFillBackground(false);
        setAttribute(Qt::WA_NoSystemBackground);
    }
};
