// Object identifiers from BER content octets: every sub-identifier is read or refused; the text
// of a well-formed identifier builds the same identifier again, and prefixes behave as prefixes.
#include <string>
#include "core/ObjectIdentifier.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(ObjectIdentifierFuzz) {
    ZRN_ObjectIdentifier oid;
    if (oid.SetEncoded(data, static_cast<uint32_t>(size)) != ZRN_STATUS_OK) return 0;
    uint32_t position = 0, value = 0, count = 0;
    // Stays true only if each sub-identifier up to the end was read; the text round trip below
    // depends on it.
    bool whole = true;
    while (position < oid.GetLength()) {
        if (oid.ReadSubIdentifier(position, value) != ZRN_STATUS_OK) {
            whole = false;
            break;
        }
        // Reading has to move the position on, and an accepted identifier may not yield more than
        // 64 values; a reader that stands still is caught here too.
        if (++count > 64) __builtin_trap();
    }
    std::string text;
    const ZRN_Status st = oid.ToString(text);
    if (whole && st == ZRN_STATUS_OK && count >= 2) {
        ZRN_ObjectIdentifier back;
        if (back.FromString(text) == ZRN_STATUS_OK) {
            std::string again;
            if (back.ToString(again) != ZRN_STATUS_OK || again != text) __builtin_trap();
            ZRN_ObjectIdentifier copy;
            copy.Assign(oid);
            if (!copy.Equals(back)) __builtin_trap();
        }
    }
    ZRN_ObjectIdentifier prefix;
    // Half of the octets may end in the middle of a sub-identifier, and must count as a prefix
    // even then.
    prefix.SetEncoded(data, static_cast<uint32_t>(size / 2));
    if (!prefix.IsPrefixOf(oid)) __builtin_trap();
    // In this order a prefix and the longer identifier rank as equal, so neither is less than the
    // other.
    if (oid.IsLessThan(prefix) || prefix.IsLessThan(oid)) __builtin_trap();
    uint32_t index = 0;
    prefix.GetIndexAfterPrefix(oid, index);
    ZRN_ObjectIdentifier parsed;
    // The raw bytes also go in as text; the result does not matter, only that the call returns.
    parsed.FromString(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
