#pragma once
#include <vector>
#include "xml/DockBarState.h"
#include "xml/DockState.h"
#include "xml/LayoutPart.h"

class ZRN_BarNameTable;
class ZRN_DockStateFrame;

// The saved places of the main frame's bars ("dockstate" of a layout file): bars are stored
// under the names of the bar-name table, because the control ids of docking panels differ from
// run to run. A bar without a registered name is stored as "ControlBar_" and its id in upper-case
// hexadecimal, a row break inside a dock site as "__separator__".
class ZRN_UIState : public ZRN_LayoutPart {
public:
    // More bars than this are not applied.
    static constexpr size_t ZRN_MAX_BARS = 128;
    // The dock bar id of floating frames.
    static constexpr uint32_t ZRN_ID_DOCKBAR_FLOAT = 0xE81F;
    static constexpr const wchar_t* ZRN_SEPARATOR = L"__separator__";

    void Clear() override;
    // Reads the content of a "dockstate" element whose start tag the caller has read.
    ZRN_Status ReadXml(ZRN_XmlReader& reader) override;
    ZRN_Status WriteXml(ZRN_XmlWriter& writer) override;

    // Takes the frame's dock state and its current size. A failure leaves the record empty.
    ZRN_Status Capture(const ZRN_DockState& state, const ZRN_DockStateFrame& frame, const ZRN_BarNameTable& names);
    // Fills a dock state for the frame from the record; records of bars that no longer exist
    // are dropped. The clip rectangle of the state is kept (the caller sets the current screen
    // area). More than ZRN_MAX_BARS records apply nothing and answer ZRN_STATUS_INVALID_PARAMETER.
    ZRN_Status Apply(ZRN_DockState& state, const ZRN_DockStateFrame& frame, const ZRN_BarNameTable& names) const;

    // A panel's saved size fitted to the frame's current size and to the screen area.
    static ZRN_ControlBarInfo::Point ScaleSize(ZRN_ControlBarInfo::Point size, ZRN_ControlBarInfo::Point appSize,
                                              int32_t frameWidth, int32_t frameHeight,
                                              const ZRN_ControlBarInfo::Rect& clip);
    // The name of a bar id: the registered one, else the "ControlBar_" form.
    static std::wstring NameOf(uint32_t id, const ZRN_BarNameTable& names, bool registeredName);
    // The dock-site name of the MRU dock id, and back (a number is accepted as well).
    static std::wstring DockSiteName(uint32_t id);
    static bool ParseDockSite(const std::wstring& text, uint32_t& id);

    ZRN_ControlBarInfo::Point screenSize;
    ZRN_ControlBarInfo::Point appSize;
    std::vector<ZRN_DockBarState> bars;

private:
    ZRN_Status ReadBar(ZRN_XmlReader& reader, ZRN_DockBarState& bar);
};
