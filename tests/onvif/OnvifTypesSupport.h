#pragma once
#include <vector>
#include "onvif/OnvifTypesCommon.h"
#include "onvif/OnvifTypesEncoder.h"
#include "onvif/OnvifTypesImaging.h"
#include "onvif/OnvifTypesMedia.h"
#include "onvif/OnvifTypesNetwork.h"
#include "onvif/OnvifTypesPtz.h"
#include "onvif/OnvifTypesSystem.h"
#include "onvif/RecordCatalogue.h"

namespace onviftypes {

// The catalogues of the ONVIF schema records, one per description, in the order of their sections:
// common values and capabilities, network, system, media, encoder, PTZ, imaging.
inline std::vector<const ZRN_RecordCatalogue*> Catalogues() {
    return {&GetRecordCatalogueOnvifTypesCommon(), &GetRecordCatalogueOnvifTypesNetwork(),
            &GetRecordCatalogueOnvifTypesSystem(), &GetRecordCatalogueOnvifTypesMedia(),
            &GetRecordCatalogueOnvifTypesEncoder(), &GetRecordCatalogueOnvifTypesPtz(),
            &GetRecordCatalogueOnvifTypesImaging()};
}

// Every class of those catalogues, in catalogue order.
inline std::vector<const ZRN_RecordDescriptor*> AllClasses() {
    std::vector<const ZRN_RecordDescriptor*> classes;
    for (const ZRN_RecordCatalogue* catalogue : Catalogues()) {
        for (size_t i = 0; i < catalogue->m_classCount; ++i) classes.push_back(catalogue->m_classes[i]);
    }
    return classes;
}

}  // namespace onviftypes
