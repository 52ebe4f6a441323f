// Constraint texts (from code and from the captions of group boxes in resource texts) over
// arbitrary bytes, then a placement of the parsed record for a few window sizes.
#include <cstdlib>
#include <string>
#include "geometry/Constraint.h"
#include "geometry/ResizeCtlList.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(ConstraintFuzz) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Geometry::CBindCtlToConstraint binding;
    const int answer = binding.m_constraint.Parse(text.c_str());
    if (answer != 0 && answer != 1) std::abort();
    if (binding.m_constraint.m_flags & Geometry::CConstraint::GEOMETRY_M_SEEN) std::abort();
    binding.m_base.Set(10, 20, 110, 45);
    binding.m_max.Set(0, 0, size % 3 ? 150 : 0, size % 5 ? 0 : 30);
    const int32_t sizes[][4] = {{300, 200, 300, 200}, {2000000, 900000, 300, 200}, {-5, 0, 300, 200}, {50, 60, 0, 0}};
    for (const auto& s : sizes) {
        int32_t carryX = 0, carryY = 0;
        const QRect place = Geometry::CResizeCtlList::ComputePlacement(binding, s[0], s[1], s[2], s[3], carryX, carryY);
        if (place.width() < 0 && binding.m_max.m_right == 0) std::abort();
    }
    return 0;
}
