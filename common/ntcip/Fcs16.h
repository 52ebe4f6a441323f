#pragma once
#include <cstddef>
#include <cstdint>

// The 16-bit frame check sequence of HDLC-like framing (RFC 1662): reflected polynomial 0x8408
// (x^16 + x^12 + x^5 + 1), start value 0xFFFF, sent as the ones' complement, low byte first.
// Run over a frame and its own check sequence, the update leaves the residue 0xF0B8.
constexpr uint16_t ZRN_FCS16_INITIAL = 0xFFFF;
constexpr uint16_t ZRN_FCS16_GOOD = 0xF0B8;

// The check sequence after the bytes, from the table of RFC 1662.
uint16_t Fcs16Update(uint16_t fcs, const uint8_t* bytes, size_t count);
// The complement with its two bytes swapped: its high byte is the first byte on the wire.
uint16_t Fcs16Finish(uint16_t fcs);
// Fcs16Finish(Fcs16Update(0xFFFF, bytes, count)).
uint16_t Fcs16Compute(const uint8_t* bytes, size_t count);
