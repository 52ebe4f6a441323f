/*
 * Widens bytes one for one with no UTF-8 decoding, so the bytes C3 A9 (hex) give two characters.
 */
#include "ntcip/WidenByteString.h"

ZRN_Status WidenByteString(const std::string& bytes, std::wstring& text) {
    text.clear();
    for (char c : bytes) {
        if (c == '\0') break;
        // Without the unsigned step, 0xE9 would sign-extend where char is signed.
        text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return ZRN_STATUS_OK;
}

ZRN_Status WidenByteText(const char* bytes, std::wstring& text) {
    text.clear();
    if (!bytes) return ZRN_STATUS_OK;
    for (const char* p = bytes; *p; ++p) text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return ZRN_STATUS_OK;
}
