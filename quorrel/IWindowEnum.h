#pragma once
#include "core/Status.h"

class QWidget;

// Walks the windows of a component. GetChild replaces a null window by the component's top
// window and any other by its first child; GetNext replaces a null window by the top window and
// any other by the next one at the same level. Both answer ZRN_STATUS_NO_MORE_ITEMS when the
// result is null.
class ZRN_IWindowEnum {
public:
    virtual ~ZRN_IWindowEnum() = default;
    virtual ZRN_Status GetChild(QWidget*& window) = 0;
    virtual ZRN_Status GetNext(QWidget*& window) = 0;
};
