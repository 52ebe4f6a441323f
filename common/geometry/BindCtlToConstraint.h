#pragma once
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include "core/Rect.h"
#include "geometry/Constraint.h"

namespace Geometry {

// One control bound to a constraint: its place at the window's initial size (client
// coordinates of the parent) and the largest width and height it may take (a maximum
// rectangle's width or height of 0: no maximum).
class CBindCtlToConstraint {
public:
    int32_t m_id = 0;
    ZRN_Rect m_base;
    ZRN_Rect m_max;
    CConstraint m_constraint;
    // The control last found for the id, so that a resize looks it up only when it changed.
    QPointer<QWidget> m_control;
};

}  // namespace Geometry
