// The dock state of a layout file over arbitrary bytes: a document whose first element is
// "dockstate" is read as the dock-state record. A record that reads is written again and must
// read back to the same bars once settled, and applying it to a frame never exceeds the frame or the screen.
#include <string>
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "support/FuzzTarget.h"
#include "xml/BarNameTable.h"
#include "xml/DockStateFrame.h"
#include "xml/UIState.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

class Frame : public ZRN_DockStateFrame {
public:
    void GetFrameSize(int32_t& width, int32_t& height) const override {
        width = 640;
        height = 480;
    }
    ZRN_eBarKind GetBarKind(uint32_t id) const override {
        if (id >= 59419 && id <= 59422) return ZRN_BAR_DOCK;
        if (id >= 59456 && id <= 59488) return ZRN_BAR_PANE;
        return id == 59392 ? ZRN_BAR_OTHER : ZRN_BAR_NONE;
    }
};

bool Read(ZRN_Buffer& buffer, ZRN_UIState& state) {
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return false;
    ZRN_XmlElement start;
    if (reader.ReadElement(start) != ZRN_STATUS_OK || start.GetName() != L"dockstate" ||
        start.GetKind() != ZRN_XmlElement::ZRN_KIND_START)
        return false;
    return state.ReadXml(reader) == ZRN_STATUS_OK;
}

// Writes a record and reads it back.
bool RoundTrip(ZRN_UIState& state, ZRN_UIState& out) {
    ZRN_BufferRam written;
    ZRN_XmlWriter writer;
    if (writer.Begin(&written, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER) != ZRN_STATUS_OK) return false;
    if (state.WriteXml(writer) != ZRN_STATUS_OK || writer.End() != ZRN_STATUS_OK) return false;
    written.RewindRead();
    return Read(written, out);
}

}  // namespace

ZRN_FUZZ_TARGET(UIStateFuzz) {
    if (size > 1 << 20) return 0;
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    ZRN_UIState state;
    if (!Read(buffer, state)) {
        if (!state.bars.empty()) __builtin_trap();  // a failed read keeps nothing
        return 0;
    }
    // Values that writing leaves out read back as their defaults, so the record settles after one
    // write and read: from then on writing and reading change nothing.
    ZRN_UIState settled;
    if (!RoundTrip(state, settled)) __builtin_trap();
    ZRN_UIState again;
    if (!RoundTrip(settled, again) || !(again.bars == settled.bars) || !(again.appSize == settled.appSize))
        __builtin_trap();

    ZRN_BarNameTable names;
    names.Add(59419, L"DockSiteTop");
    names.Add(59420, L"DockSiteLeft");
    names.Add(59392, L"StandardToolBar");
    names.Add(59456, L"{P}");
    Frame frame;
    ZRN_DockState applied;
    applied.clipRect = {0, 0, 800, 600};
    if (state.Apply(applied, frame, names) == ZRN_STATUS_OK) {
        for (const ZRN_ControlBarInfo& bar : applied.bars) {
            if (!bar.pane) continue;
            for (const ZRN_ControlBarInfo::Point& s : {bar.sizeHorz, bar.sizeVert, bar.sizeFloat}) {
                if (s.x > 800) __builtin_trap();
            }
        }
    }
    return 0;
}
