#pragma once
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>
#include "geometry/BindCtlToConstraint.h"

class QWidget;

namespace Geometry {

// The bindings of one window in binding order; it owns them.
class CResizeCtlList {
public:
    virtual ~CResizeCtlList() = default;

    // A binding of the id exists: its constraint is replaced, its rectangles kept. Otherwise a
    // new binding is appended, its base rectangle the place of the window's child with that id
    // (when the window and the child exist). Always true.
    bool Bind(int32_t id, const CConstraint& constraint, QWidget* window);
    // Places every bound control for the new client size, against the initial one (see
    // ComputePlacement); a binding whose id names no child places nothing.
    void Resize(QWidget* parent, int32_t cx, int32_t cy, int32_t icx, int32_t icy);
    // Takes every bound control's present place as its base rectangle.
    void RecordRects(QWidget* parent);
    // Takes the control's present width and height as its base size, keeping the base's left and top.
    void UpdateSize(int32_t id, QWidget* parent);
    // The first binding of the id: removed, moved by (dx, dy), given a maximum rectangle.
    void Remove(int32_t id);
    void Offset(int32_t id, int32_t dx, int32_t dy);
    void SetMaxRect(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void RemoveAll() { m_bindings.clear(); }

    CBindCtlToConstraint* Find(int32_t id);
    size_t GetCount() const { return m_bindings.size(); }
    const CBindCtlToConstraint& GetAt(size_t index) const { return *m_bindings[index]; }

    // The place of one binding for the new size (cx, cy) against the initial size (icx, icy),
    // carrying the shifts that capped controls before it left behind:
    //   1. x, y, w, h start as the base rectangle;
    //   2. scaled terms (32-bit arithmetic, truncated): x = cx*L/icx, w = cx*W/icx, y, h likewise;
    //   3. centred terms: x += dx/2, y += dy/2;
    //   4. factor terms: w += trunc(dx*CX), h += trunc(dy*CY), x += trunc(dx*X), y += trunc(dy*Y),
    //      the product of the change and the 32-bit factor taken in double precision;
    //   5. none of x, y, w, h below the base's left, top, width, height;
    //   6. x += carry x, y += carry y;
    //   7. a width above the maximum's width becomes it, and carry x grows by the (negative)
    //      cut; the same for the height and carry y.
    // An initial size of 0 skips the scaled term of that direction.
    static QRect ComputePlacement(const CBindCtlToConstraint& binding, int32_t cx, int32_t cy, int32_t icx,
                                  int32_t icy, int32_t& carryX, int32_t& carryY);

private:
    QWidget* Control(CBindCtlToConstraint& binding, QWidget* parent);
    std::vector<std::unique_ptr<CBindCtlToConstraint>> m_bindings;
};

}  // namespace Geometry
