#pragma once
#include <QColor>
#include <cstdint>

// The colour scheme of the controller's windows, ten colours (0x00BBGGRR):
//   1 0xF8F8F8 background of the main view, component hosts, panes and zoom buttons;
//   2 a copy of 1, background of the panels; 3 the highlight colour (outline of a component);
//   4 colour 1 and colour 3 blended 3:1 (a component's caption strip); 5 the window-text colour;
//   6 0x606060; 7 0xFFE6E6; 8 0xE6E6E6 (pan/tilt window); 9 0x606060 (its cross lines);
//   10 0x0000FF (its pointer lines).
class ZRN_UIColors {
public:
    static constexpr int32_t ZRN_COLOR_COUNT = 10;

    // The record for a highlight and a window-text colour; colour 4 is, byte by byte,
    // trunc(0.75 x colour 1 + 0.25 x colour 3).
    static ZRN_UIColors Build(uint32_t highlight, uint32_t windowText);

    // Colour n (1 to 10); 0 for any other n.
    uint32_t Get(int32_t n) const { return n >= 1 && n <= ZRN_COLOR_COUNT ? m_colors[n - 1] : 0; }
    QColor GetQColor(int32_t n) const;

private:
    uint32_t m_colors[ZRN_COLOR_COUNT] = {};
};

// The process-wide record, built on the first call from the application palette of that moment
// (highlight and window text).
const ZRN_UIColors& GetUIColors();
