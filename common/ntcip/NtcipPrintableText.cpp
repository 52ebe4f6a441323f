/*
 * Turns bytes into one wide string and writes it in a single insertion; the bytes 41 0A 7F (hex)
 * come out as A<0A><7F>.
 */
#include "ntcip/NtcipPrintableText.h"
#include <ostream>

void NtcipPrintableText(std::wostream& stream, const void* data, size_t length) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    if (!data) return;
    // Unsigned bytes keep b >> 4 within 0 to 15 for kHex, also from 0x80 up.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::wstring text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        if (b >= 0x20 && b <= 0x7E) {
            text += static_cast<wchar_t>(b);
        } else {
            text += L'<';
            text += kHex[b >> 4];
            text += kHex[b & 0x0F];
            text += L'>';
        }
    }
    stream << text;
}
