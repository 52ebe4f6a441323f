#pragma once
#include <QImage>
#include <cstdint>
#include <vector>
#include "core/Status.h"
#include "core/ToolBarTemplate.h"

class QToolBar;
class ZRN_Resources;

// Toolbar buttons from a toolbar template and its picture (the images of the buttons side by
// side, separators taking none). Each button is a QAction carrying its command id, with the
// string-table entry of that id as "status prompt\ntooltip": the tooltip part (after the last
// newline, the whole entry without one) is its text and tooltip, the prompt part its status tip.
//
// The picture may come at several scales (a drawing rendered for ordinary and dense screens): each
// button's icon then holds its image at every scale, and the screen takes the one that fits.
class ZRN_ToolBarBuilder {
public:
    static ZRN_Status Build(const ZRN_ToolBarTemplate& bar, const std::vector<QImage>& pictures, QToolBar* target);
    // Toolbar resource id with the bitmap of the same id, from the resources given or the
    // installed ones; a missing toolbar answers ZRN_STATUS_INVALID_PARAMETER (logged), a missing
    // picture leaves the buttons without images. A drawn picture is rendered at the ordinary
    // density, twice that, and the density of the densest screen.
    static ZRN_Status Build(int32_t id, QToolBar* target, const ZRN_Resources* resources = nullptr);
};
