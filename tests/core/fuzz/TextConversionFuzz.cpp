// Text conversions over arbitrary bytes: UTF-8 to wide and back in every error mode, ASCII, text
// held in wide characters, and the core's own decoding, whose output always encodes and decodes
// to itself.
#include <string>
#include "core/BufferRam.h"
#include "core/StringConvert.h"
#include "core/TextUtf.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(TextConversionFuzz) {
    if (size > 65536) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = ZRN_Utf8ToWide(bytes);
    for (wchar_t c : wide)
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // Only a zero byte makes a zero character; nothing else outside the code points.
            if (c != 0 || bytes.find('\0') == std::string::npos) __builtin_trap();
        }
    if (ZRN_Utf8ToWide(ZRN_WideToUtf8(wide)) != wide) __builtin_trap();

    const std::string text = bytes.substr(0, bytes.find('\0'));
    for (uint32_t mode = 0; mode <= 3; ++mode) {
        std::wstring out;
        Utf8ToWide(text.c_str(), out, mode);
        std::string back;
        WideToUtf8(out.c_str(), back, mode);
        AsciiToWide(text.c_str(), out, mode);
        WideToAscii(out.c_str(), back, mode);
        std::wstring held(text.begin(), text.end());
        for (wchar_t& c : held) c = static_cast<wchar_t>(static_cast<unsigned char>(c));
        Utf8WideToWide(held, mode);
        ZRN_BufferRam buffer;
        uint32_t length = static_cast<uint32_t>(bytes.size());
        if (length) buffer.Write(bytes.data(), length);
        Utf8BufferToWide(buffer, out, mode);
        ZRN_BufferRam units;
        length = static_cast<uint32_t>(bytes.size() & ~size_t(1));
        if (length) units.Write(bytes.data(), length);
        WideBufferToUtf8(units, back, mode);
    }
    return 0;
}
