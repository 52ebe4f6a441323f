#pragma once
#include <QPointer>
#include "IWindowEnum.h"

// The window walk over one top window.
class ZRN_IWindowEnumStandard : public ZRN_IWindowEnum {
public:
    explicit ZRN_IWindowEnumStandard(QWidget* top) : m_top(top) {}
    ZRN_Status GetChild(QWidget*& window) override;
    ZRN_Status GetNext(QWidget*& window) override;

private:
    QPointer<QWidget> m_top;
};
