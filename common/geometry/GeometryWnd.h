#pragma once
#include <utility>
#include "geometry/GeometryCore.h"

namespace Geometry {

// Wraps a window class T (a widget built from a dialog template, with a virtual OnInitDialog
// and the CGeometryHooks) so that its bound controls follow the window's size. T's constructor
// arguments pass through; T's OnInitDialog binds the controls, after which the wrapper fixes the
// initial size, binds the "$Geometry:" group boxes and re-reads every binding's place.
template <class T>
class CGeometryWnd : public T {
public:
    template <class... Args>
    explicit CGeometryWnd(Args&&... args) : T(std::forward<Args>(args)...), m_geometry(this) {}

    bool BindConstraint(int32_t id, const CConstraint& constraint, QWidget* parent) override {
        return m_geometry.List().Bind(id, constraint, parent);
    }
    void UnbindConstraint(int32_t id) override { m_geometry.List().Remove(id); }
    void UnbindAllConstraints() override { m_geometry.List().RemoveAll(); }
    void OffsetConstraint(int32_t id, int32_t dx, int32_t dy) override { m_geometry.List().Offset(id, dx, dy); }
    void UpdateConstraintSize(int32_t id, QWidget* parent) override { m_geometry.List().UpdateSize(id, parent); }
    void SetConstraintMaxRect(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        m_geometry.List().SetMaxRect(id, left, top, right, bottom);
    }

    bool OnInitDialog() override {
        const bool result = T::OnInitDialog();
        m_geometry.AfterInitDialog();
        return result;
    }

    CGeometryCore& GetGeometry() { return m_geometry; }

private:
    CGeometryCore m_geometry;
};

}  // namespace Geometry
