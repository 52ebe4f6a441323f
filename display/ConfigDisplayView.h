#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "display/ConfigDisplayElement.h"

// The video grid of a display: columns x rows cells (at most 16 in a file that loads), the
// configured cells in file order (the order in which sources are made and cells filled), and
// whether playback starts after loading.
struct ConfigDisplayView {
    std::wstring site = L"mainwindow";
    int32_t columns = 2;
    int32_t rows = 2;
    bool autoplay = false;
    std::vector<std::unique_ptr<ConfigDisplayElement>> elements;
};
