#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include "core/Status.h"

// An SNMP object identifier kept as the BER content octets of its sub-identifiers (no tag, no
// length), with the prefix length and last component of the dotted text it was last built from.
// A plain value: copied as a whole record, no owner, no lock.
class ZRN_ObjectIdentifier {
public:
    static constexpr uint32_t MAX_ENCODED = 32;    // encoded bytes
    static constexpr uint32_t MAX_COMPONENTS = 32; // text components (31 dots)

    ZRN_ObjectIdentifier();

    // Zeroes the encoded bytes and the length; the prefix length and last component stay.
    ZRN_ObjectIdentifier& Clear();

    // The encoded bytes in place. Always 0.
    ZRN_Status GetEncoded(const uint8_t*& data, uint32_t& length) const;
    // Copies encoded bytes in; the rest of the 32 bytes become 0. Above 32 bytes, no bytes, or
    // a last byte that leaves its sub-identifier open (bit 8 set): 200; a null pointer: 102;
    // each leaves the identifier empty.
    ZRN_Status SetEncoded(const uint8_t* data, uint32_t length);

    // Decodes the sub-identifier at the position and moves the position past it. 105 when the
    // encoding ends inside it or its value does not fit in 32 bits.
    ZRN_Status ReadSubIdentifier(uint32_t& position, uint32_t& value) const;
    // Appends one sub-identifier in base 128. 200 once 32 bytes are held (bytes already written
    // stay).
    ZRN_Status AppendSubIdentifier(uint32_t value);

    // This identifier's bytes begin the other's (an empty identifier begins every identifier).
    bool IsPrefixOf(const ZRN_ObjectIdentifier& other) const;
    // The one sub-identifier that the full identifier holds after this one: 201 when this is not
    // a prefix of it or more than one sub-identifier follows, 105 when none follows.
    ZRN_Status GetIndexAfterPrefix(const ZRN_ObjectIdentifier& full, uint32_t& index) const;
    // Byte order over the shorter length; of two identifiers where one begins the other, neither
    // is less. The object table's search relies on this.
    bool IsLessThan(const ZRN_ObjectIdentifier& other) const;
    // Same encoded bytes and the same length: exact. An identifier that begins another, or that
    // differs from it in the last sub-identifier only, is not equal to it (typed values of tag 69
    // compare with this). Code that needs the prefix meaning instead (the NTCIP object table's
    // lookups, the flash image's items of type 69) asks IsPrefixOf explicitly and says so there.
    bool Equals(const ZRN_ObjectIdentifier& other) const;

    // Builds the identifier from dotted decimal text ("1.3.6.1"). A character other than a digit
    // or ".", a 33rd component, a component above 4294967295, a single component, or a first
    // pair that no identifier has (first above 2, or second above 39 under 0 and 1) give 200
    // and leave the identifier as it was. An encoding past 32 bytes gives 200 and keeps the
    // bytes that fitted. The empty text gives the empty identifier.
    ZRN_Status FromString(const std::string& text);
    ZRN_Status FromString(const char* text);
    // Dotted decimal text. The text is always assigned; an empty or truncated encoding gives
    // what was decoded and 105.
    ZRN_Status ToString(std::string& text) const;
    // Copy through the text form: the shortest encoding of the other's sub-identifiers.
    ZRN_ObjectIdentifier& Assign(const ZRN_ObjectIdentifier& other);

    uint32_t GetLength() const { return m_length; }
    uint32_t GetPrefixLength() const { return m_prefixLength; }
    uint32_t GetLastComponent() const { return m_lastComponent; }

private:
    ZRN_Status Parse(const char* text, size_t length);

    uint8_t m_encoded[MAX_ENCODED];
    uint32_t m_length;
    uint32_t m_prefixLength;
    uint32_t m_lastComponent;
};

// Writes the dotted text, widened (trace texts of the codec).
std::wostream& operator<<(std::wostream& stream, const ZRN_ObjectIdentifier& oid);
