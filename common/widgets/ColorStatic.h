#pragma once
#include <QLabel>
#include <cstdint>

// A static text drawn in a colour of the program's choice (0x00BBGGRR). Disabled, or in the
// system's window-text colour, it paints exactly like a plain label.
class ZRN_ColorStatic : public QLabel {
public:
    explicit ZRN_ColorStatic(QWidget* parent = nullptr);

    // With redraw the label is repainted (without erasing its background first).
    void SetTextColor(uint32_t color, bool redraw);
    uint32_t GetTextColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_color;
};
