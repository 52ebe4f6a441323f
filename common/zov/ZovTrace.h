#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// How the frame trace of the maker's protocol prints item values, and which items carry
// secrets: a user's stored password forms (item 236) are printed as "<redacted n bytes>", the
// snapshot upload URL (item 261) without its password. Frames with either item are not dumped.
class ZRN_ZovTrace {
public:
    // The item (any index) holds a user's stored password.
    static bool IsPassword(uint32_t itemId);
    // The item holds a secret: a password, or a URL that may hold one.
    static bool IsSecret(uint32_t itemId);
    // Appends open, the number in decimal and close (the C library's wide formatter is too slow
    // for a trace of every frame).
    static void Field(std::wstring& trace, const wchar_t* open, int64_t value, const wchar_t* close);
    // Appends "<" and the item's text.
    static void Item(std::wstring& trace, uint32_t itemId);
    // Each appends a value's trace text to the trace being built.
    static void Redacted(std::wstring& trace, size_t byteCount);
    // A text value: quoted for a request, as it is for a response.
    static void Text(std::wstring& trace, uint32_t itemId, const std::wstring& text, size_t byteCount, bool quoted);
    // A byte value in printable form.
    static void Bytes(std::wstring& trace, uint32_t itemId, const std::string& bytes);
    // The URL with the password of its user information left out ("ftp://user@host/path").
    static std::wstring UrlWithoutPassword(const std::wstring& url);
};
