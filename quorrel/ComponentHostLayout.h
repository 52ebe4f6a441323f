#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"

class ZRN_XmlReader;

// The arrangement of a component host as a "componenthost" element holds it: its name and
// identity when given, and each component's name, cell, percentages and state. A host reads the
// element into this record whole and applies it only after the whole read succeeded.
class ZRN_ComponentHostLayout {
public:
    struct Component {
        std::wstring id;
        int32_t column = -1;
        int32_t row = -1;
        int32_t widthPct = 100;
        int32_t heightPct = 100;
        int32_t state = 1;  // 1 expanded, 2 contracted
    };

    // Reads the content of a "componenthost" element whose start tag the caller has read, up to
    // and including its end tag (or the end tag of an enclosing "panel"). A start tag of
    // "componenthost" or "panel" inside it, of "components" inside "components" or of "component"
    // inside "component" is ZRN_STATUS_FILE_INVALID_FORMAT; other elements are passed over.
    ZRN_Status Read(ZRN_XmlReader& reader);

    bool hasName = false;
    bool hasUniqueId = false;
    std::wstring name;
    std::wstring uniqueId;
    std::vector<Component> components;

private:
    ZRN_Status ReadComponents(ZRN_XmlReader& reader);
    static ZRN_Status ReadComponent(ZRN_XmlReader& reader, Component& component);
};
