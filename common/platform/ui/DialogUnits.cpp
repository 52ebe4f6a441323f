/*
 * Measures the pinned font once, in the constructor, and turns dialog-unit positions and sizes
 * into pixels from the two base units found there. The mapping methods and the font's pixel size
 * go through MulDiv, so one rounding rule holds throughout.
 */
#include "platform/ui/DialogUnits.h"
#include <QFontInfo>
#include <QFontMetrics>
#include <cstdlib>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

QFont ZRN_DialogUnits::PinnedFont(int32_t points) {
    if (points <= 0) points = ZRN_DEFAULT_POINTS;
    QFont font(QString::fromLatin1(ZRN_PINNED_FAMILY));
    // A pixel size does not depend on the screen's resolution: 8 points give 8 * 96 / 72 = 10.67,
    // so 11 pixels.
    font.setPixelSize(MulDiv(points, 96, 72));
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

bool ZRN_DialogUnits::IsPinnedFontAvailable() {
    static const bool available = [] {
        // QFontInfo tells the family really matched; the QFont itself would just repeat the one
        // requested.
        QFontInfo info(PinnedFont(ZRN_DEFAULT_POINTS));
        const bool ok = info.family() == QString::fromLatin1(ZRN_PINNED_FAMILY);
        if (!ok)
            ZRN_LOG(ZRN_LOG_ERROR, L"Dialog font - '%S' is not installed; '%S' draws the dialogs instead",
                    QString::fromLatin1(ZRN_PINNED_FAMILY).toStdWString().c_str(),
                    info.family().toStdWString().c_str());
        return ok;
    }();
    return available;
}

ZRN_DialogUnits::ZRN_DialogUnits(int32_t points) : m_font(PinnedFont(points)) {
    IsPinnedFontAvailable();
    QFontMetrics metrics(m_font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // With 52 letters, width / 26 is twice the mean width; a width of 290 gives 11, then (11 + 1)
    // / 2 = 6.
    m_baseX = (width / 26 + 1) / 2;
    m_baseY = metrics.height();
    if (m_baseX < 1) m_baseX = 1;
    if (m_baseY < 1) m_baseY = 1;
}

int32_t ZRN_DialogUnits::MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t half = std::llabs(static_cast<int64_t>(c)) / 2;
    // The sign is set apart so that adding half rounds away from zero: -3 * 6 / 4 gives (18 + 2) /
    // 4 = 5, so -5.
    const bool negative = (product < 0) != (c < 0);
    int64_t magnitude = (std::llabs(product) + half) / std::llabs(static_cast<int64_t>(c));
    int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int32_t>(result);
}

int32_t ZRN_DialogUnits::MapX(int32_t x) const { return MulDiv(x, m_baseX, 4); }
int32_t ZRN_DialogUnits::MapY(int32_t y) const { return MulDiv(y, m_baseY, 8); }

QRect ZRN_DialogUnits::MapRect(int32_t x, int32_t y, int32_t cx, int32_t cy) const {
    const int32_t left = MapX(x), top = MapY(y);
    // With a base x of 6, x = 1 and cx = 1 give edges 2 and 3, a width of 1, where MapSize gives
    // 2.
    const int32_t right = MapX(x + cx), bottom = MapY(y + cy);
    return QRect(left, top, right - left, bottom - top);
}

QSize ZRN_DialogUnits::MapSize(int32_t cx, int32_t cy) const { return QSize(MapX(cx), MapY(cy)); }
