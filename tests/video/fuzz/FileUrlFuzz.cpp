// A display cell's text as the file source reads it (a path, or a "file" URL): whatever it
// holds, an accepted text names a path without a zero character, the same path in the C locale
// and in a UTF-8 one (the user's, on the usual desktop), and a "file" URL's path read back from
// its URL of escaped bytes is the same path.
#include <string>
#include "core/StringConvert.h"
#include "support/FuzzTarget.h"
#include "support/ScopedLocale.h"
#include "video/VideoSourceFile.h"

ZRN_FUZZ_TARGET(FileUrlFuzz) {
    std::wstring text;
    Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size).c_str(), text, ZRN_CONVERT_REPLACE);
    std::wstring path, reason;
    ZRN_Status st;
    {
        const ScopedLocale utf8("C.UTF-8");
        if (!utf8.IsSet()) __builtin_trap();
        st = ZRN_VideoSourceFile::GetLocalPath(text, path, &reason);
    }
    {
        const ScopedLocale plain("C");
        std::wstring inC;
        if (ZRN_VideoSourceFile::GetLocalPath(text, inC, nullptr) != st || inC != path) __builtin_trap();
    }
    if (st != ZRN_STATUS_OK) {
        if (!path.empty() || reason.empty()) __builtin_trap();
        return 0;
    }
    if (path.find(L'\0') != std::wstring::npos) __builtin_trap();
    const bool url = text.size() >= 5 && (text[0] | 0x20) == L'f' && (text[1] | 0x20) == L'i' &&
                     (text[2] | 0x20) == L'l' && (text[3] | 0x20) == L'e' && text[4] == L':';
    if (!url) {
        if (path != text) __builtin_trap();
        return 0;
    }
    if (path.empty() || path[0] != L'/') __builtin_trap();
    // The path again, every byte of its UTF-8 form but its slashes escaped.
    std::string bytes;
    if (WideToUtf8(path.c_str(), bytes, ZRN_CONVERT_STRICT) != ZRN_STATUS_OK) __builtin_trap();
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring again = L"file://localhost";
    for (const unsigned char b : bytes) {
        if (b == '/') {
            again += L'/';
            continue;
        }
        again += L'%';
        again += hex[b >> 4];
        again += hex[b & 15];
    }
    std::wstring back;
    if (ZRN_VideoSourceFile::GetLocalPath(again, back, nullptr) != ZRN_STATUS_OK || back != path) __builtin_trap();
    return 0;
}
