#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"

class ZRN_XmlReader;

// The arrangement of a component host as a "componenthost" element holds it: its name and
// identity when given, and each component's name, cell, percentages and state. A host reads the
// element into this record whole and applies it only after the whole read succeeded.
//
// Layout files are shared between technicians, so the reader takes only what a screen can show:
// cells in the first ZRN_MAX_GRID columns and rows, percentages of a default cell from 0 to
// ZRN_MAX_PERCENT, and at most ZRN_MAX_COMPONENTS components. Anything beyond is a damaged or
// hostile element, refused with ZRN_STATUS_FILE_INVALID_FORMAT and a log line. A negative or
// missing cell is left to the host, which logs and skips that component; a component named a
// second time is logged and skipped here.
class ZRN_ComponentHostLayout {
public:
    // A cell of two dozen pixels with its caption bar and insets: 32 rows fill a screen, and a
    // host holds each kind of component at most once.
    static constexpr int32_t ZRN_MAX_GRID = 32;
    static constexpr int32_t ZRN_MAX_COMPONENTS = 64;
    // A component as wide (high) as every column (row) of the largest grid.
    static constexpr int32_t ZRN_MAX_PERCENT = ZRN_MAX_GRID * 100;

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
    // ZRN_STATUS_FILE_INVALID_FORMAT (logged) for a cell or size beyond the limits above.
    static ZRN_Status CheckComponent(const Component& component);
};
