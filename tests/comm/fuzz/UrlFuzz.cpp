// URL texts: the split into components, the snapshot-upload URL with its credentials, query
// strings and host names. What the writers produce reads back: credentials of an ftp URL, the
// pairs of a query string, and text through every escape class.
#include <string>
#include "comm/QueryString.h"
#include "comm/QueryStringFtpImageUpload.h"
#include "comm/Url.h"
#include "comm/UrlFtp.h"
#include "comm/UrlParser.h"
#include "core/TextUtf.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(UrlFuzz) {
    if (size > 8192) return 0;
    const std::wstring text = ZRN_Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));

    ZRN_Url url(text);
    std::wstring scheme, authority, path, query, fragment;
    url.GetParts(&scheme, &authority, &path, &query, &fragment);
    ZRN_Url decoded(url);
    decoded.DecodeComponents();
    ValidateHostName(text, true);
    ValidateIPv4Text(text, true);

    // Credentials of the snapshot upload read back as they were written.
    ZRN_UrlFtp ftp;
    ftp.SetText(text);
    std::wstring host, user, password, folder, file, ftpQuery;
    int32_t port = 0;
    if (ftp.GetParts(&host, &port, &user, &password, &folder, &file, &ftpQuery) == ZRN_STATUS_OK &&
        host.find_first_of(L":@/?#%") == std::wstring::npos && !host.empty()) {
        std::wstring u = user, p = password;
        ZRN_UrlFtp written;
        if (written.SetParts(host, &port, &u, &p, &folder, &file, L"") == ZRN_STATUS_OK) {
            std::wstring u2, p2;
            ZRN_UrlFtp read;
            read.SetText(written.GetText());
            if (read.GetParts(nullptr, nullptr, &u2, &p2, nullptr, nullptr, nullptr) != ZRN_STATUS_OK) __builtin_trap();
            if (u2 != user || p2 != password) __builtin_trap();
        }
    }

    // Query strings: what is written parses to the same pairs.
    ZRN_QueryString pairs;
    pairs.Parse(text);
    std::wstring written;
    pairs.Write(written);
    ZRN_QueryString again;
    again.Parse(written);
    if (again.GetCount() != pairs.GetCount()) __builtin_trap();
    for (auto a = pairs.Begin(), b = again.Begin(); a != pairs.End(); ++a, ++b)
        if (*a != *b) __builtin_trap();
    ZRN_QueryStringFtpImageUpload upload;
    upload.Parse(text);

    // Every escape class encodes to what its decoding gives back.
    for (int32_t escape = ZRN_Url::ZRN_URL_ESCAPE_FORM; escape <= ZRN_Url::ZRN_URL_ESCAPE_USERINFO; ++escape) {
        std::wstring encoded = text;
        if (PercentEncode(encoded, escape) != ZRN_STATUS_OK) continue;
        for (wchar_t c : encoded)
            if (c < 33 || c > 126) __builtin_trap();
        if (PercentDecode(encoded, escape == ZRN_Url::ZRN_URL_ESCAPE_FORM ? 1 : 2) != ZRN_STATUS_OK) __builtin_trap();
        if (encoded != text) __builtin_trap();
    }
    return 0;
}
