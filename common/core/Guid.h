#pragma once
#include <cstdint>
#include <cstring>
#include "core/Status.h"

// A GUID: 16 bytes in the layout of a GUID structure (Data1, Data2, Data3 little-endian, then
// the eight bytes of Data4).
class ZRN_Guid {
public:
    ZRN_Guid() { std::memset(m_bytes, 0, sizeof m_bytes); }
    ZRN_Guid(const ZRN_Guid&) = default;
    ZRN_Guid& operator=(const ZRN_Guid&) = default;
    bool operator==(const ZRN_Guid& o) const { return std::memcmp(m_bytes, o.m_bytes, 16) == 0; }
    bool operator!=(const ZRN_Guid& o) const { return !(*this == o); }

    // A new random GUID from the kernel's generator; its failure is returned.
    ZRN_Status Generate();

    const uint8_t* GetBytes() const { return m_bytes; }

    uint8_t m_bytes[16];
};
