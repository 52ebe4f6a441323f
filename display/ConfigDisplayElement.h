#pragma once
#include <cstdint>
#include <string>

// One configured cell of the display: where it stands, how far it spans, and what it shows.
struct ConfigDisplayElement {
    int32_t column = 0;
    int32_t row = 0;
    int32_t columnSpan = 1;
    int32_t rowSpan = 1;
    // An "rtsp" URL or the path of a video file; empty: the cell shows no video.
    std::wstring url;
    // RTP over the RTSP connection instead of UDP.
    bool streamTcp = false;
};
