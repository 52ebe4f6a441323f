#pragma once
#include <string>
#include "core/Status.h"

class ZRN_XmlReader;
class ZRN_XmlWriter;

// One part of a UI layout that reads and writes its own element of a UI configuration file: the
// panel manager ("panelmanager"), the main frame's dock state ("dockstate") and the main view
// ("mainview"). The UI shell implements it for its objects; ZRN_LayoutPartXml stands in where no
// such object exists.
class ZRN_LayoutPart {
public:
    virtual ~ZRN_LayoutPart() = default;
    // Called after the part's start tag has been read: reads the content up to and including the
    // part's end tag. A start tag of the part's own name in place of that end tag is
    // ZRN_STATUS_FILE_INVALID_FORMAT.
    virtual ZRN_Status ReadXml(ZRN_XmlReader& reader) = 0;
    // Writes the part's whole element.
    virtual ZRN_Status WriteXml(ZRN_XmlWriter& writer) = 0;
    // Forgets what was read (the dock state, before a layout is read).
    virtual void Clear() {}
    // The unique id of the pane (panel or main view) that holds the keyboard focus and the
    // identifier of its focused component; false when this part has no focused component.
    virtual bool GetFocusedComponent(std::wstring& uniqueId, std::wstring& componentId) const {
        (void)uniqueId;
        (void)componentId;
        return false;
    }
};
