#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the "Configure Display" dialog is given and hands back: the grid, the URL of every cell in
// row-major order (index column + row x columns), one stream-over-TCP flag for all cells and the
// autoplay flag.
struct ConfigureDisplayData {
    static constexpr int32_t MAX_CELLS = 16;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t maxCells = MAX_CELLS;
    std::vector<std::wstring> urls;
    bool streamTcp = false;
    // The cells differ in their transport (streamTcp says nothing then): given, the box shows a
    // partial check; handed back, the user has not clicked it (each cell keeps its transport, and a
    // cell new to the display streams over TCP).
    bool streamTcpMixed = false;
    bool autoplay = false;
};
