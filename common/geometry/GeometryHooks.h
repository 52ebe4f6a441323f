#pragma once
#include <cstdint>
#include "geometry/Constraint.h"

class QWidget;

namespace Geometry {

// The six operations through which a window's own code feeds the geometry engine, with the
// do-nothing defaults a window has when it is not wrapped; CGeometryWnd<T> implements them over
// its constraint list. A window class derives from this beside its widget class and binds its
// controls from OnInitDialog.
class CGeometryHooks {
public:
    virtual ~CGeometryHooks() = default;
    virtual bool BindConstraint(int32_t id, const CConstraint& constraint, QWidget* parent) {
        (void)id, (void)constraint, (void)parent;
        return true;
    }
    virtual void UnbindConstraint(int32_t id) { (void)id; }
    virtual void UnbindAllConstraints() {}
    virtual void OffsetConstraint(int32_t id, int32_t dx, int32_t dy) { (void)id, (void)dx, (void)dy; }
    virtual void UpdateConstraintSize(int32_t id, QWidget* parent) { (void)id, (void)parent; }
    virtual void SetConstraintMaxRect(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        (void)id, (void)left, (void)top, (void)right, (void)bottom;
    }

    // Parses a constraint text into a zeroed record and binds it (the parse result is not
    // checked: a faulty text binds what it set before the fault).
    bool BindConstraintText(int32_t id, const char* text, QWidget* parent) {
        CConstraint constraint;
        constraint.Parse(text);
        return BindConstraint(id, constraint, parent);
    }
};

}  // namespace Geometry
