#pragma once
#include <cstdint>

// What one layout pass of a component host works from: the client size, the grid's extent and
// the frame metrics around every cell, all in pixels except the counts.
struct ZRN_ComponentLayoutParams {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t marginX = 0;        // client edge to the outermost cells, left and right
    int32_t marginY = 0;        // the same, top and bottom
    int32_t gapX = 0;           // between two cells side by side
    int32_t gapY = 0;           // between two cells one above the other
    int32_t captionHeight = 0;  // the caption bar at the top of every cell; 0 without captions
    int32_t insetLeft = 0;      // inside the cell, left of the panel
    int32_t insetTop = 0;       // between the caption bar and the panel
    int32_t insetRight = 0;
    int32_t insetBottom = 0;
};
