/*
 * Computes where the controls bound to a window go when its client area changes size. Each binding
 * joins a control id to a constraint, a base rectangle and an optional maximum. Resize walks the
 * bindings in list order, has ComputePlacement work out each place from the base rectangle, and
 * applies it to the widget that Control finds. The base must therefore be recorded, by Bind,
 * RecordRects or UpdateSize, before a resize gives useful places. Two carry values run through one
 * pass, so a control capped at its maximum shifts those bound after it.
 */
#include "geometry/ResizeCtlList.h"
#include <QWidget>
#include <algorithm>
#include <cmath>
#include "platform/ui/Controls.h"

namespace Geometry {

namespace {

// Bounds coordinates to about half the int32_t range, so that adding two clamped values, as in x +
// width, still fits 32 bits.
constexpr int64_t kLimit = 0x3FFFFFFF;

int64_t Clamp(int64_t v) { return std::clamp<int64_t>(v, -kLimit, kLimit); }

// trunc(change * factor), the product in double precision.
int64_t Product(int64_t change, float factor) {
    // Truncation is toward zero: a change of 5 with factor 0.5 gives 2, and a change of -5 gives
    // -2.
    const double p = std::trunc(static_cast<double>(change) * static_cast<double>(factor));
    // Only NaN differs from itself. It has to be caught here because it would pass both limit
    // tests below, and converting it to an integer is undefined.
    if (!(p == p)) return 0;
    if (p > static_cast<double>(kLimit)) return kLimit;
    if (p < -static_cast<double>(kLimit)) return -kLimit;
    return static_cast<int64_t>(p);
}

// Right and bottom are exclusive, x + width and y + height, so that right minus left is the width.
// QRect::right() would give one less.
ZRN_Rect PlaceOf(const QWidget* w) {
    const QRect g = w->geometry();
    return ZRN_Rect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
}

}  // namespace

// Linear search. The bindings are held by unique_ptr, so the returned pointer survives later
// additions but not the removal of that binding.
CBindCtlToConstraint* CResizeCtlList::Find(int32_t id) {
    for (auto& b : m_bindings)
        if (b->m_id == id) return b.get();
    return nullptr;
}

// The widget is remembered in the binding and looked up by id again once it is gone or is no
// longer a direct child of parent. A failed lookup stores null, so the next call searches again
// and picks up a control created later.
QWidget* CResizeCtlList::Control(CBindCtlToConstraint& b, QWidget* parent) {
    QWidget* w = b.m_control.data();
    if (!w || w->parentWidget() != parent) {
        w = ZRN_Controls::Find(parent, b.m_id);
        b.m_control = w;
    }
    return w;
}

bool CResizeCtlList::Bind(int32_t id, const CConstraint& constraint, QWidget* window) {
    if (CBindCtlToConstraint* existing = Find(id)) {
        existing->m_constraint = constraint;
        return true;
    }
    auto binding = std::make_unique<CBindCtlToConstraint>();
    binding->m_id = id;
    binding->m_constraint = constraint;
    // Without a window or a matching child the binding is still appended, with its base rectangle
    // left as constructed. RecordRects can fill it in later.
    if (window)
        if (QWidget* w = Control(*binding, window)) binding->m_base = PlaceOf(w);
    m_bindings.push_back(std::move(binding));
    return true;
}

QRect CResizeCtlList::ComputePlacement(const CBindCtlToConstraint& b, int32_t cx, int32_t cy, int32_t icx,
                                       int32_t icy, int32_t& carryX, int32_t& carryY) {
    const CConstraint& c = b.m_constraint;
    const int64_t l0 = b.m_base.m_left, t0 = b.m_base.m_top;
    // Everything is computed in 64 bits, since a product such as cx * w0 can exceed 32 bits before
    // the division brings it back down.
    const int64_t w0 = static_cast<int64_t>(b.m_base.m_right) - l0, h0 = static_cast<int64_t>(b.m_base.m_bottom) - t0;
    const int64_t dx = static_cast<int64_t>(cx) - icx, dy = static_cast<int64_t>(cy) - icy;
    int64_t x = l0, y = t0, w = w0, h = h0;

    if (icx != 0) {
        // Scaled terms replace the base value, while the centred and factor terms below add to it.
        // With cx 500, icx 400 and a base left of 10, x becomes 5000 / 400 = 12.
        if (c.m_flags & CConstraint::GEOMETRY_M_X) x = Clamp(static_cast<int64_t>(cx) * l0 / icx);
        if (c.m_flags & CConstraint::GEOMETRY_M_CX) w = Clamp(static_cast<int64_t>(cx) * w0 / icx);
    }
    if (icy != 0) {
        if (c.m_flags & CConstraint::GEOMETRY_M_Y) y = Clamp(static_cast<int64_t>(cy) * t0 / icy);
        if (c.m_flags & CConstraint::GEOMETRY_M_CY) h = Clamp(static_cast<int64_t>(cy) * h0 / icy);
    }
    if (c.m_flags & CConstraint::GEOMETRY_CENTRE_X) x += dx / 2;
    if (c.m_flags & CConstraint::GEOMETRY_CENTRE_Y) y += dy / 2;
    if (c.m_flags & CConstraint::GEOMETRY_CX) w += Product(dx, c.m_cx);
    if (c.m_flags & CConstraint::GEOMETRY_CY) h += Product(dy, c.m_cy);
    if (c.m_flags & CConstraint::GEOMETRY_X) x += Product(dx, c.m_x);
    if (c.m_flags & CConstraint::GEOMETRY_Y) y += Product(dy, c.m_y);

    // A window smaller than its initial size therefore leaves controls at their base place and
    // size, and they get cut off instead of overlapping.
    x = std::max(x, l0);
    y = std::max(y, t0);
    w = std::max(w, w0);
    h = std::max(h, h0);

    // Added after the lower bound on purpose of order: a negative carry may move a control left of
    // or above its base place. The carry used here comes from earlier bindings only, as this
    // control's own cut is added below.
    x += carryX;
    y += carryY;

    const int64_t maxW = static_cast<int64_t>(b.m_max.m_right) - b.m_max.m_left;
    const int64_t maxH = static_cast<int64_t>(b.m_max.m_bottom) - b.m_max.m_top;
    // A maximum of zero width means no cap. With a maximum width of 150 and a computed width of
    // 200, the control gets 150 and carryX drops by 50, so each later binding sits 50 further
    // left.
    if (maxW != 0 && w > maxW) {
        carryX = static_cast<int32_t>(Clamp(carryX + (maxW - w)));
        w = maxW;
    }
    if (maxH != 0 && h > maxH) {
        carryY = static_cast<int32_t>(Clamp(carryY + (maxH - h)));
        h = maxH;
    }
    return QRect(static_cast<int>(Clamp(x)), static_cast<int>(Clamp(y)), static_cast<int>(Clamp(w)),
                 static_cast<int>(Clamp(h)));
}

void CResizeCtlList::Resize(QWidget* parent, int32_t cx, int32_t cy, int32_t icx, int32_t icy) {
    // The carry starts at zero for every pass, and places come from the base rectangles, not the
    // present ones, so repeated resizes add up no rounding error.
    int32_t carryX = 0, carryY = 0;
    for (auto& b : m_bindings) {
        // Computed before the control is looked up, so a capped binding whose control is absent
        // still shifts the bindings after it.
        const QRect place = ComputePlacement(*b, cx, cy, icx, icy, carryX, carryY);
        if (QWidget* w = Control(*b, parent)) w->setGeometry(place);
    }
}

void CResizeCtlList::RecordRects(QWidget* parent) {
    for (auto& b : m_bindings)
        if (QWidget* w = Control(*b, parent)) b->m_base = PlaceOf(w);
}

void CResizeCtlList::UpdateSize(int32_t id, QWidget* parent) {
    CBindCtlToConstraint* b = Find(id);
    if (!b) return;
    if (QWidget* w = Control(*b, parent)) {
        // Only the size is taken from the widget. Its present position may already be the result
        // of a resize and would be wrong as a base.
        b->m_base.m_right = b->m_base.m_left + w->width();
        b->m_base.m_bottom = b->m_base.m_top + w->height();
    }
}

void CResizeCtlList::Remove(int32_t id) {
    for (auto it = m_bindings.begin(); it != m_bindings.end(); ++it) {
        if ((*it)->m_id == id) {
            // The erase invalidates the iterator, so the loop must end here. A later duplicate of
            // the id would stay.
            m_bindings.erase(it);
            return;
        }
    }
}

void CResizeCtlList::Offset(int32_t id, int32_t dx, int32_t dy) {
    CBindCtlToConstraint* b = Find(id);
    if (!b) return;
    // Changes the base rectangle only; the widget itself moves at the next Resize. Each edge is
    // clamped on its own, so the size is kept unless an edge reaches the limit.
    auto shift = [](int32_t& v, int32_t d) { v = static_cast<int32_t>(Clamp(static_cast<int64_t>(v) + d)); };
    shift(b->m_base.m_left, dx);
    shift(b->m_base.m_right, dx);
    shift(b->m_base.m_top, dy);
    shift(b->m_base.m_bottom, dy);
}

void CResizeCtlList::SetMaxRect(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // ComputePlacement uses just the width and height of this rectangle, not its position. Equal
    // left and right lift the cap on the width, equal top and bottom the one on the height.
    if (CBindCtlToConstraint* b = Find(id)) b->m_max.Set(left, top, right, bottom);
}

}  // namespace Geometry
