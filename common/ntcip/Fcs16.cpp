/*
 * Computes the check sequence bytewise: the low byte of the running value, combined with the data
 * byte, picks a table entry that stands for eight single-bit steps.
 */
#include "ntcip/Fcs16.h"
#include <array>

namespace {

// The 256-entry table of RFC 1662, computed once at compile time from the polynomial.
constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t v = b;
        for (int i = 0; i < 8; ++i) v = (v & 1) ? (v >> 1) ^ 0x8408 : v >> 1;
        table[b] = static_cast<uint16_t>(v);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0x1189 && kTable[255] == 0x0F78, "FCS-16 table of RFC 1662");

}  // namespace

// Passing the result back in as fcs continues the sum over data held in pieces.
uint16_t Fcs16Update(uint16_t fcs, const uint8_t* bytes, size_t count) {
    if (!bytes) return fcs;
    for (size_t i = 0; i < count; ++i) fcs = static_cast<uint16_t>((fcs >> 8) ^ kTable[(fcs ^ bytes[i]) & 0xFF]);
    return fcs;
}

// A running value of 0x1234 complements to 0xEDCB and is returned as 0xCBED.
uint16_t Fcs16Finish(uint16_t fcs) {
    const uint16_t complement = static_cast<uint16_t>(~fcs);
    return static_cast<uint16_t>(((complement & 0xFF) << 8) | (complement >> 8));
}

uint16_t Fcs16Compute(const uint8_t* bytes, size_t count) { return Fcs16Finish(Fcs16Update(ZRN_FCS16_INITIAL, bytes, count)); }
