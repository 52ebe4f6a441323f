#pragma once
#include <cstdint>
#include <string>
#include "comm/Url.h"

// The ftp URL of the cameras' snapshot upload: ftp://[user:password@]host[:port]/folder/file[?query]
class ZRN_UrlFtp : public ZRN_Url {
public:
    ZRN_UrlFtp();
    ~ZRN_UrlFtp() override;

    // Stores and parses the text; always 0 (a parse failure is logged).
    ZRN_Status SetText(const std::wstring& text);
    // User and password are encoded as user information, folder and file as text, in place
    // (the caller's strings change). Each pointer may be null.
    ZRN_Status SetParts(const std::wstring& host, const int32_t* port, std::wstring* user, std::wstring* password,
                        std::wstring* folder, std::wstring* file, const std::wstring& query);
    // Each output may be null; user, password, folder and file come back decoded.
    ZRN_Status GetParts(std::wstring* host, int32_t* port, std::wstring* user, std::wstring* password,
                        std::wstring* folder, std::wstring* file, std::wstring* query) const;
};

// Splits user[:password]@host[:port]; the port (decimal, 0x hexadecimal or 0 octal) stays the
// default when it does not read. Each output may be null; the user is set only when '@' is there.
ZRN_Status SplitAuthority(const std::wstring& authority, std::wstring* host, int32_t* port, std::wstring* user,
                          std::wstring* password, int32_t defaultPort);
// Writes user:password@host:port; the ':' after a user is written even for an empty password,
// the port only when given and not the default.
ZRN_Status BuildAuthority(std::wstring& out, const std::wstring& host, const int32_t* port, const std::wstring& user,
                          const std::wstring& password, int32_t defaultPort);
