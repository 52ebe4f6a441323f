#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

// The CRC-32 of flash images and of the processor's serial boot: the reflected CRC-32 of
// polynomial 0x04C11DB7 (table entry 1 is 0x77073096, entry 128 0xEDB88320), started at
// 0xFFFFFFFF and WITHOUT the final inversion, so "123456789" gives 0x340BC6D9 where the common
// CRC-32 gives 0xCBF43926. Files and cameras rely on this form.
class ZRN_Crc32TiRbl {
public:
    static constexpr uint32_t POLYNOMIAL = 0x04C11DB7u;
    static constexpr uint32_t INITIAL_VALUE = 0xFFFFFFFFu;

    ZRN_Crc32TiRbl();
    virtual ~ZRN_Crc32TiRbl();

    // Feeds bytes; a null pointer gives 102 (logged), a length of 0 does nothing.
    ZRN_Status Update(const void* data, size_t length);
    // The running value, which is the result (no final inversion).
    uint32_t GetValue() const { return m_value; }
    // Sets the running value; callers start each range with INITIAL_VALUE.
    void SetValue(uint32_t value) { m_value = value; }
    // Entry i of the table; 0 and a logged 200 for i of 256 or more.
    uint32_t GetTableEntry(uint32_t index) const;

private:
    const uint32_t* m_table;
    uint32_t m_value = INITIAL_VALUE;
};
