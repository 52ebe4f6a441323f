// Base64: any text decodes or is refused; the bytes of a decoded text encode to a text that
// decodes to them again, with either encoder.
#include <string>
#include <vector>
#include "core/Base64.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(Base64Fuzz) {
    if (size > 65536) return 0;
    std::vector<uint8_t> bytes;
    if (Base64DecodeText(reinterpret_cast<const char*>(data), size, bytes) != ZRN_STATUS_OK) bytes.assign(data, data + size);
    std::string text, core;
    static const uint8_t kNone = 0;  // the encoders take no null data, even of no length
    const uint8_t* start = bytes.empty() ? &kNone : bytes.data();
    if (Base64EncodeBytes(start, bytes.size(), text) != ZRN_STATUS_OK) __builtin_trap();
    if (Base64Encode(start, static_cast<uint32_t>(bytes.size()), core) != ZRN_STATUS_OK || core != text)
        __builtin_trap();
    std::vector<uint8_t> back;
    if (Base64DecodeText(text.data(), text.size(), back) != ZRN_STATUS_OK || back != bytes) __builtin_trap();
    return 0;
}
