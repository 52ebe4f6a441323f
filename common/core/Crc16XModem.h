#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final XOR. A new object
// starts a new CRC.
class ZRN_Crc16XModem {
public:
    ZRN_Crc16XModem();
    virtual ~ZRN_Crc16XModem() = default;

    // Adds the bytes to the value.
    ZRN_Status Update(const void* data, size_t length);
    uint16_t GetValue() const { return m_value; }

private:
    uint16_t m_polynomial;
    uint16_t m_table[256];
    uint16_t m_value;
};
