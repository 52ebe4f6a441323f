#pragma once
#include <QSlider>
#include <cstdint>

// A slider whose channel is drawn in two colours split at a position of its range: the lower
// colour from the minimum up to the split, the upper colour from there on. The thumb takes the
// upper colour when the position is past the split, the lower one otherwise. A split outside the
// range is drawn at the nearer end; an empty range and a disabled slider are drawn as usual.
class ZRN_MultiPartSlider : public QSlider {
public:
    explicit ZRN_MultiPartSlider(QWidget* parent = nullptr);

    // Colours as 0x00BBGGRR; with redraw the slider is repainted.
    void SetColors(uint32_t lower, uint32_t upper, bool redraw);
    void SetSplit(int32_t position, bool redraw);
    uint32_t GetLowerColor() const { return m_lower; }
    uint32_t GetUpperColor() const { return m_upper; }
    int32_t GetSplit() const { return m_split; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_lower = 0x000000;
    uint32_t m_upper = 0xFFFFFF;
    int32_t m_split = 0;
};
