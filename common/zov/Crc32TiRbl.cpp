/*
 * Computes a table-driven CRC-32, sixteen bytes per step while that much input remains and one
 * byte at a time for the rest. The tables are built once, on first use, and shared by all objects;
 * an object holds a pointer to row 0 and its running value. That value carries over from call to
 * call, so a range may be fed in pieces of any length with the same result.
 */
#include "zov/Crc32TiRbl.h"
#include <cstring>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

uint32_t Reflect32(uint32_t value) {
    uint32_t result = 0;
    for (int i = 0; i < 32; ++i) {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }
    return result;
}

// The table of the polynomial (row 0), built bit by bit from the polynomial as the protocol
// defines it, and fifteen further rows that let the update take 16 bytes per step with the
// same result as one byte at a time.
struct Tables {
    uint32_t rows[16][256];
    Tables() {
        // Entry 128 as an example: reflected it is 0x01000000, seven shifts bring the bit to the
        // top, the eighth drops it and leaves the polynomial, which reflected is 0xEDB88320.
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = Reflect32(i);
            for (int bit = 0; bit < 8; ++bit) {
                const bool top = (value & 0x80000000u) != 0;
                value <<= 1;
                if (top) value ^= ZRN_Crc32TiRbl::POLYNOMIAL;
            }
            rows[0][i] = Reflect32(value);
        }
        // Row k is row k-1 moved on by one more zero byte, so the rows must be filled in rising
        // order.
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 16; ++k) rows[k][i] = (rows[k - 1][i] >> 8) ^ rows[0][rows[k - 1][i] & 0xFFu];
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

uint32_t LoadLittleEndian(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

ZRN_Crc32TiRbl::ZRN_Crc32TiRbl() : m_table(GetTables().rows[0]) {}

ZRN_Crc32TiRbl::~ZRN_Crc32TiRbl() = default;

ZRN_Status ZRN_Crc32TiRbl::Update(const void* data, size_t length) {
    if (length == 0) return ZRN_STATUS_OK;
    if (!data) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint32_t(*t)[256] = GetTables().rows;
    uint32_t crc = m_value;
    while (length >= 16) {
        // The running value enters through the first four bytes alone. The first byte has fifteen
        // more after it in the block, hence row 15; the last has none, hence row 0.
        const uint32_t a = LoadLittleEndian(p) ^ crc;
        const uint32_t b = LoadLittleEndian(p + 4);
        const uint32_t c = LoadLittleEndian(p + 8);
        const uint32_t d = LoadLittleEndian(p + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        p += 16;
        length -= 16;
    }
    while (length-- > 0) crc = (crc >> 8) ^ m_table[(*p++ ^ crc) & 0xFFu];
    m_value = crc;
    return ZRN_STATUS_OK;
}

uint32_t ZRN_Crc32TiRbl::GetTableEntry(uint32_t index) const {
    if (index >= 256) {
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return 0;
    }
    return m_table[index];
}
