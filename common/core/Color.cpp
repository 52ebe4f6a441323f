/*
 * Maps colour indexes to packed 32-bit words and back through one table, and does per-channel
 * arithmetic on those words. Blend and Scale unpack a byte at a time, compute, clamp to 255 and
 * shift the result back into the same place, so no channel spills into its neighbour.
 */
#include "core/Color.h"

namespace {

struct NamedColor {
    const wchar_t* name;
    uint32_t value;
};

constexpr uint32_t Word(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return red | (green << 8) | (blue << 16) | (alpha << 24);
}

// Indexed directly by ZRN_eNamedColor, so the order must follow the enum. Entries 0 and 15 share
// the same value.
const NamedColor kNamedColors[ZRN_Color::ZRN_COLOR_NAMED_COUNT] = {
    {L"", Word(255, 255, 255, 255)},
    {L"Blue", Word(0, 0, 255, 255)},
    {L"Green", Word(0, 128, 0, 255)},
    {L"Cyan", Word(0, 255, 255, 255)},
    {L"Red", Word(255, 0, 0, 255)},
    {L"Magenta", Word(255, 0, 255, 255)},
    {L"Brown", Word(160, 82, 45, 255)},
    {L"White", Word(248, 248, 248, 255)},
    {L"Grey", Word(128, 128, 128, 255)},
    {L"Light Blue", Word(65, 105, 225, 255)},
    {L"Light Green", Word(124, 252, 0, 255)},
    {L"Light Cyan", Word(224, 255, 255, 255)},
    {L"Light Red", Word(255, 128, 128, 255)},
    {L"Light Magenta", Word(255, 128, 255, 255)},
    {L"Yellow", Word(255, 255, 0, 255)},
    {L"Bright White", Word(255, 255, 255, 255)},
    {L"Black", Word(0, 0, 0, 255)},
    {L"Transparent", Word(0, 0, 0, 0)},
};

bool IsNamedIndex(int32_t index) { return index >= 0 && index < ZRN_Color::ZRN_COLOR_NAMED_COUNT; }

uint32_t BlendChannel(uint32_t mine, uint32_t other, float t, float rest) {
    const float value = t * static_cast<float>(other) + rest * static_cast<float>(mine);
    // Written as a negated test because every comparison with NaN is false. Converting a NaN, or a
    // float outside the target's range, to an unsigned integer is undefined, so both ends are
    // handled before the cast.
    if (!(value > 0.0f)) return 0;  // also a NaN t
    if (value >= 255.0f) return 255;
    // Truncates: 0 blended halfway towards 255 gives 127.5, hence 127.
    return static_cast<uint32_t>(value);
}

}  // namespace

ZRN_Color::ZRN_Color(ZRN_eNamedColor index) : m_value(IsNamedIndex(index) ? kNamedColors[index].value : 0) {}

// An unknown index gives black with the alpha asked for, not transparent black.
ZRN_Color::ZRN_Color(ZRN_eNamedColor index, uint32_t alpha)
    : ZRN_Color(IsNamedIndex(index) ? kNamedColors[index].value : 0, alpha) {}

ZRN_Color& ZRN_Color::FromRgb(uint32_t rgb) {
    m_value = (rgb & 0xFFFFFFu) | 0xFF000000u;
    return *this;
}

int32_t ZRN_Color::GetNamedIndex() const {
    // Starts at 1 so that opaque white is found as 15, and 0 is left to mean no match.
    for (int32_t i = 1; i < ZRN_COLOR_NAMED_COUNT; ++i) {
        if (kNamedColors[i].value == m_value) return i;
    }
    return 0;
}

const wchar_t* ZRN_Color::GetNamedColorName(int32_t index) {
    return IsNamedIndex(index) ? kNamedColors[index].name : nullptr;
}

ZRN_Color ZRN_Color::Blend(const ZRN_Color& other, float t) const {
    const float rest = 1.0f - t;
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        value |= BlendChannel((m_value >> shift) & 0xFFu, (other.m_value >> shift) & 0xFFu, t, rest) << shift;
    }
    return ZRN_Color(value);
}

ZRN_Color ZRN_Color::Scale(uint32_t numerator, uint32_t denominator) const {
    if (denominator == 0) return *this;
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The product is formed in 64 bits because 255 times a large numerator overflows 32.
        // Division truncates: 200 x 3 / 2 is 300, held at 255, and 10 x 1 / 3 is 3.
        const uint64_t channel = uint64_t((m_value >> shift) & 0xFFu) * numerator / denominator;
        value |= static_cast<uint32_t>(channel > 255 ? 255 : channel) << shift;
    }
    return ZRN_Color(value);
}
