#pragma once
#include <cstdint>

class ZRN_VideoOverlayObject;
class ZRN_VideoSceneElementOverlay;

// Where a walk over the selection stands: the index of the selected element visited (0 for the
// first), the element, and whether the walk goes on (a visitor sets 0 to end it).
struct ZRN_SelectionVisitContext {
    int32_t m_index = 0;
    ZRN_VideoSceneElementOverlay* m_element = nullptr;
    int32_t m_continue = 1;
};

// One operation on every selected overlay: the walk calls VisitObject for every object, then
// VisitText or VisitImage by the object's type. Each does nothing unless overridden.
class ZRN_SelectionVisitor {
public:
    virtual ~ZRN_SelectionVisitor() = default;
    virtual void VisitImage(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject*) {}
    virtual void VisitText(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject*) {}
    virtual void VisitObject(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject*) {}
};
