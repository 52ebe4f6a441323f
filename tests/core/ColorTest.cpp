/*
 * Pins down how ZRN_Color packs four 8-bit channels into one word, looks up named colours, blends
 * and scales. Expected values are written as Channels; Of() reads a colour's getters into one, so
 * a failed comparison shows the four channels together through operator<<. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "core/Color.h"

namespace {

struct Channels {
    uint32_t red, green, blue, alpha;
};

Channels Of(const ZRN_Color& c) { return {c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha()}; }

bool operator==(const Channels& a, const Channels& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

std::ostream& operator<<(std::ostream& os, const Channels& c) {
    return os << c.red << "/" << c.green << "/" << c.blue << "/" << c.alpha;
}

}  // namespace

TEST(CoreColor, NamedColoursOfTheMenus) {
    const struct {
        const wchar_t* name;
        Channels channels;
    } table[] = {
        {L"", {255, 255, 255, 255}},        {L"Blue", {0, 0, 255, 255}},
        {L"Green", {0, 128, 0, 255}},       {L"Cyan", {0, 255, 255, 255}},
        {L"Red", {255, 0, 0, 255}},         {L"Magenta", {255, 0, 255, 255}},
        {L"Brown", {160, 82, 45, 255}},     {L"White", {248, 248, 248, 255}},
        {L"Grey", {128, 128, 128, 255}},    {L"Light Blue", {65, 105, 225, 255}},
        {L"Light Green", {124, 252, 0, 255}}, {L"Light Cyan", {224, 255, 255, 255}},
        {L"Light Red", {255, 128, 128, 255}}, {L"Light Magenta", {255, 128, 255, 255}},
        {L"Yellow", {255, 255, 0, 255}},    {L"Bright White", {255, 255, 255, 255}},
        {L"Black", {0, 0, 0, 255}},         {L"Transparent", {0, 0, 0, 0}},
    };
    // The loop uses the enum value as the row number, so a colour added without its row has to
    // fail here, at compile time.
    static_assert(std::size(table) == ZRN_Color::ZRN_COLOR_NAMED_COUNT);
    for (int32_t i = 0; i < ZRN_Color::ZRN_COLOR_NAMED_COUNT; ++i) {
        const auto index = static_cast<ZRN_Color::ZRN_eNamedColor>(i);
        const ZRN_Color color(index);
        EXPECT_EQ(Of(color), table[i].channels) << i;
        EXPECT_STREQ(ZRN_Color::GetNamedColorName(i), table[i].name);
        // Pure white is named only once, as Bright White.
        EXPECT_EQ(color.GetNamedIndex(), i == 0 ? 15 : i) << i;
        const Channels half = {table[i].channels.red, table[i].channels.green, table[i].channels.blue, 128};
        EXPECT_EQ(Of(ZRN_Color(index, 128)), half) << i;
    }
    // Alpha takes part in the match: red at alpha 128 is no named colour, and 0 is the answer when
    // nothing matches.
    EXPECT_EQ(ZRN_Color(255, 0, 0, 128).GetNamedIndex(), 0);
    EXPECT_EQ(ZRN_Color(0u).GetNamedIndex(), 17);
    EXPECT_EQ(ZRN_Color(static_cast<ZRN_Color::ZRN_eNamedColor>(18)).GetValue(), 0u);
    // An index outside the table gives zero colour channels, but the alpha passed with it still
    // applies, hence 0xFF000000.
    EXPECT_EQ(ZRN_Color(static_cast<ZRN_Color::ZRN_eNamedColor>(-1), 255).GetValue(), 0xFF000000u);
    EXPECT_EQ(ZRN_Color::GetNamedColorName(18), nullptr);
}

TEST(CoreColor, WordLayout) {
    EXPECT_EQ(ZRN_Color(1, 2, 3, 4).GetValue(), 0x04030201u);
    // Red sits in the lowest byte, and only the low eight bits of each argument count: 0x1FF
    // becomes FF, 0x304 becomes 04.
    EXPECT_EQ(ZRN_Color(0x1FF, 0x102, 0x203, 0x304).GetValue(), 0x040302FFu);
    EXPECT_EQ(ZRN_Color(0xAB123456u, 0x180u).GetValue(), 0x80123456u);
    ZRN_Color c(0x11223344u);
    EXPECT_EQ(c.GetRgb(), 0x223344u);
    c.SetAlpha(0x1A5);
    EXPECT_EQ(c.GetValue(), 0xA5223344u);
    // The top byte of the argument is dropped and alpha becomes 255, so 7F turns into FF.
    EXPECT_EQ(ZRN_Color().FromRgb(0x7F0000FFu).GetValue(), 0xFF0000FFu);
    EXPECT_EQ(ZRN_Color().GetValue(), 0u);
    EXPECT_TRUE(ZRN_Color(ZRN_Color::ZRN_COLOR_RED) == ZRN_Color(255, 0, 0, 255));
    EXPECT_TRUE(ZRN_Color(ZRN_Color::ZRN_COLOR_RED) != ZRN_Color(255, 0, 0, 254));
}

TEST(CoreColor, Blend) {
    const ZRN_Color black(ZRN_Color::ZRN_COLOR_BLACK), white(ZRN_Color::ZRN_COLOR_BRIGHT_WHITE);
    EXPECT_EQ(Of(black.Blend(white, 0.5f)), (Channels{127, 127, 127, 255}));
    const ZRN_Color a(10, 200, 33, 0), b(250, 1, 99, 255);
    EXPECT_EQ(a.Blend(b, 0.0f), a);
    EXPECT_EQ(a.Blend(b, 1.0f), b);
    // Fractions are cut, not rounded: alpha 0 + 255 * 0.25 = 63.75 gives 63, and blue 33 + 66 *
    // 0.25 = 49.5 gives 49.
    EXPECT_EQ(Of(a.Blend(b, 0.25f)), (Channels{70, 150, 49, 63}));
    // Outside 0..1 the channels stay in range instead of wrapping.
    EXPECT_EQ(Of(a.Blend(b, 2.0f)), (Channels{255, 0, 165, 255}));
    EXPECT_EQ(Of(a.Blend(b, -1.0f)), (Channels{0, 255, 0, 0}));
    // NaN fails every range comparison and converting it to an integer is undefined, so it has to
    // be caught before the conversion.
    EXPECT_EQ(Of(a.Blend(b, std::nanf(""))), (Channels{0, 0, 0, 0}));
}

TEST(CoreColor, Scale) {
    const ZRN_Color c(200, 100, 50, 255);
    EXPECT_EQ(Of(c.Scale(1, 2)), (Channels{100, 50, 25, 127}));
    ZRN_Color out;
    c.Scale(out, 3, 4);
    EXPECT_EQ(Of(out), (Channels{150, 75, 37, 191}));
    // Brightening holds at 255 rather than wrapping to a dark value.
    EXPECT_EQ(Of(c.Scale(2, 1)), (Channels{255, 200, 100, 255}));
    // 200 * 0xFFFFFFFF does not fit in 32 bits; a wrapped product would divide down to 0 instead
    // of 200.
    EXPECT_EQ(Of(c.Scale(0xFFFFFFFFu, 0xFFFFFFFFu)), (Channels{200, 100, 50, 255}));
    EXPECT_EQ(c.Scale(5, 0), c);
}
