// Display files from arbitrary bytes: a file that reads has a grid of at most 16 cells, and what
// it read is written again and reads back to the same configuration.
#include <cstdint>
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "core/Log.h"
#include "display/VistaneDoc.h"
#include "support/FuzzTarget.h"

namespace {

bool SameView(const ConfigDisplayView& a, const ConfigDisplayView& b) {
    if (a.columns != b.columns || a.rows != b.rows || a.autoplay != b.autoplay || a.site != b.site ||
        a.elements.size() != b.elements.size())
        return false;
    for (size_t i = 0; i < a.elements.size(); ++i) {
        const ConfigDisplayElement &x = *a.elements[i], &y = *b.elements[i];
        if (x.column != y.column || x.row != y.row || x.columnSpan != y.columnSpan || x.rowSpan != y.rowSpan ||
            x.url != y.url || x.streamTcp != y.streamTcp)
            return false;
    }
    return true;
}

}  // namespace

ZRN_FUZZ_TARGET(DisplayFileFuzz) {
    if (size > 1 << 20) return 0;
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    CVistaneDoc doc;
    if (doc.ReadDisplayDocument(buffer) != ZRN_STATUS_OK) return 0;
    const ConfigDisplayView& view = doc.GetView();
    if (view.columns < 0 || view.rows < 0 || int64_t(view.columns) * view.rows > 16) __builtin_trap();
    ZRN_BufferRam written;
    // A text the writer cannot carry is refused: nothing to compare then.
    if (doc.WriteDisplayDocument(written) != ZRN_STATUS_OK) return 0;
    CVistaneDoc again;
    if (again.ReadDisplayDocument(written) != ZRN_STATUS_OK) __builtin_trap();
    if (!SameView(view, again.GetView())) __builtin_trap();
    const DisplayWindowPlacement &w1 = doc.GetWindowPlacement(), &w2 = again.GetWindowPlacement();
    if (w1.left != w2.left || w1.top != w2.top || w1.right != w2.right || w1.bottom != w2.bottom ||
        w1.maximized != w2.maximized || w1.toolbar != w2.toolbar || w1.statusbar != w2.statusbar)
        __builtin_trap();
    return 0;
}
