#pragma once
#include <QImage>
#include <cstdint>
#include "core/Status.h"
#include "core/ToolBarTemplate.h"

class QToolBar;
class ZRN_Resources;

// Toolbar buttons from a toolbar template and its picture (the images of the buttons side by
// side, separators taking none). Each button is a QAction carrying its command id, with the
// string-table entry of that id as "status prompt\ntooltip": the tooltip part (after the last
// newline, the whole entry without one) is its text and tooltip, the prompt part its status tip.
class ZRN_ToolBarBuilder {
public:
    static ZRN_Status Build(const ZRN_ToolBarTemplate& bar, const QImage& picture, QToolBar* target);
    // Toolbar resource id with the bitmap of the same id, from the resources given or the
    // installed ones; a missing toolbar answers ZRN_STATUS_INVALID_PARAMETER (logged), a missing
    // picture leaves the buttons without images.
    static ZRN_Status Build(int32_t id, QToolBar* target, const ZRN_Resources* resources = nullptr);
};
