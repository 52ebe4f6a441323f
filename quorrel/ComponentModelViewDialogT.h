#pragma once
#include "ComponentCreateInfo.h"
#include "ComponentModelViewDialog.h"
#include "core/LogSite.h"
#include "geometry/GeometryWnd.h"

// The component of one panel class T (a ZRN_ModelViewDialog built from its own template), made
// inside the geometry wrapper, and its factory for the component registry.
template <class T>
class ZRN_ComponentModelViewDialogT : public ZRN_ComponentModelViewDialog {
public:
    ZRN_Status Create(const ZRN_ComponentCreateInfo& info) override {
        ZRN_Status st = ZRN_ComponentModelViewDialog::Create(info);
        if (st != ZRN_STATUS_OK) return st;
        return CreatePanelWindow(new Geometry::CGeometryWnd<T>(), info);
    }

    static ZRN_Status CreateComponent(const ZRN_ComponentCreateInfo& info, ZRN_Component*& component) {
        auto* created = new ZRN_ComponentModelViewDialogT<T>();
        const ZRN_Status st = created->Create(info);
        if (st != ZRN_STATUS_OK) {
            delete created;
            return st;
        }
        component = created;
        return ZRN_STATUS_OK;
    }
};
