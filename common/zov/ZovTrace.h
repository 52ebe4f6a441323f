#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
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
    static void Redacted(std::wostream& stream, size_t byteCount);
    // A text value: quoted for a request, as it is for a response.
    static void Text(std::wostream& stream, uint32_t itemId, const std::wstring& text, size_t byteCount, bool quoted);
    // A byte value in printable form.
    static void Bytes(std::wostream& stream, uint32_t itemId, const std::string& bytes);
    // The URL with the password of its user information left out ("ftp://user@host/path").
    static std::wstring UrlWithoutPassword(const std::wstring& url);
};
