#pragma once
#include <QFont>
#include <QRect>
#include <QSize>
#include <cstdint>

// Dialog units over the one pinned font. Every template is drawn in the same metric-compatible
// font (Liberation Sans) whatever face its FONT statement names, at the pixel size its point
// size has at 96 dots per inch, so a template gives the same pixels on every machine.
// The horizontal base unit is the mean width of the 52 Latin letters, halved and rounded as the
// dialog manager does; the vertical one is the font's height. x pixels = x units * base x / 4,
// y pixels = y units * base y / 8, each rounded half away from zero.
class ZRN_DialogUnits {
public:
    static constexpr const char* ZRN_PINNED_FAMILY = "Liberation Sans";
    static constexpr int32_t ZRN_DEFAULT_POINTS = 8;

    explicit ZRN_DialogUnits(int32_t points = ZRN_DEFAULT_POINTS);

    // The pinned font at a point size (a size of 0 or less gives the default 8 points).
    static QFont PinnedFont(int32_t points);
    // True when the font system draws the pinned family itself (logged once when it does not).
    static bool IsPinnedFontAvailable();

    const QFont& GetFont() const { return m_font; }
    int32_t GetBaseX() const { return m_baseX; }
    int32_t GetBaseY() const { return m_baseY; }
    // A rectangle given as x, y, width, height in dialog units; the corners are mapped, so
    // neighbouring controls stay adjacent.
    QRect MapRect(int32_t x, int32_t y, int32_t cx, int32_t cy) const;
    QSize MapSize(int32_t cx, int32_t cy) const;
    int32_t MapX(int32_t x) const;
    int32_t MapY(int32_t y) const;

    // a * b / c rounded half away from zero, in 64-bit arithmetic; c of 0 gives -1.
    static int32_t MulDiv(int32_t a, int32_t b, int32_t c);

private:
    QFont m_font;
    int32_t m_baseX = 0;
    int32_t m_baseY = 0;
};
