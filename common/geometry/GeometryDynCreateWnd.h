#pragma once
#include "geometry/GeometryWnd.h"

namespace Geometry {

// CGeometryWnd<T> made by a creation function, for a window that the program creates by class
// (the main view of the controller).
template <class T>
class CGeometryDynCreateWnd : public CGeometryWnd<T> {
public:
    using CGeometryWnd<T>::CGeometryWnd;
    static T* CreateObject() { return new CGeometryDynCreateWnd<T>(); }
};

}  // namespace Geometry
