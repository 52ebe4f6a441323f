/*
 * Builds a 256-entry table for each object, then folds bytes into a running 16-bit value, so a
 * message split over several Update calls gives the same result as one call.
 */
#include "core/Crc16XModem.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Crc16XModem::ZRN_Crc16XModem() : m_polynomial(0x1021), m_value(0) {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 8;
        // Bits shifted above bit 15 stay in the 32-bit crc until the cast below drops them.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ m_polynomial : crc << 1;
        m_table[i] = static_cast<uint16_t>(crc);
    }
}

ZRN_Status ZRN_Crc16XModem::Update(const void* data, size_t length) {
    if (!data) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint16_t value = m_value;
    for (size_t i = 0; i < length; ++i) value = static_cast<uint16_t>(m_table[(value >> 8) ^ p[i]] ^ (value << 8));
    m_value = value;
    return ZRN_STATUS_OK;
}
