#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include "core/Status.h"

// Six-byte Ethernet hardware address in wire order; text form 00-1A-2B-3C-4D-5E.
class ZRN_MacAddress {
public:
    ZRN_MacAddress();
    explicit ZRN_MacAddress(const uint8_t bytes[6]);

    // True when any byte is non-zero.
    bool IsSet() const;
    bool operator==(const ZRN_MacAddress& other) const;
    bool operator!=(const ZRN_MacAddress& other) const { return !(*this == other); }

    const uint8_t* GetBytes() const { return m_bytes; }
    uint8_t* GetBytes() { return m_bytes; }
    static constexpr uint32_t GetLength() { return 6; }

    // Exactly six two-digit hexadecimal fields joined by '-' (either letter case).
    ZRN_Status Parse(const std::wstring& text);
    std::wstring ToString() const;
    ZRN_Status ToString(std::wstring& text) const;

private:
    uint8_t m_bytes[6];
};

std::wostream& operator<<(std::wostream& stream, const ZRN_MacAddress& mac);
