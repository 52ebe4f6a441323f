/*
 * Builds and takes apart ftp URLs, with 21 as the port that need not be written. Building encodes
 * the user, password, folder and file, joins the authority, assembles a cleaned path and hands
 * both to the base class with no further escaping. Reading works the other way round: it splits
 * the raw text first and decodes the pieces afterwards, so an escaped separator is never taken for
 * a real one. The two authority functions at the end are free functions that take the default port
 * as an argument and do no encoding or decoding themselves.
 */
#include "comm/UrlFtp.h"
#include <cerrno>
#include <cstdlib>
#include <vector>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// Characters a file or folder name may not hold become '_'; separators stay.
std::wstring SafeName(const std::wstring& name) {
    std::wstring out = name;
    for (wchar_t& c : out) {
        switch (c) {
            case L'"':
            case L'*':
            case L':':
            case L'<':
            case L'>':
            case L'?':
            case L'|':
                c = L'_';
                break;
            default:
                break;
        }
    }
    return out;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Follows the style of the path: one that holds a '/' gets '/', any other, also an empty one, gets
// '\'. A path that already ends in either is left alone.
void AddTrailingSeparator(std::wstring& path) {
    if (!path.empty() && IsSeparator(path.back())) return;
    path += (path.find(L'/') != std::wstring::npos) ? L'/' : L'\\';
}

// Drops one leading separator of the name, so that "/" plus "/pics" gives "/pics" and not
// "//pics".
void Append(std::wstring& path, const std::wstring& name) {
    AddTrailingSeparator(path);
    path += (!name.empty() && IsSeparator(name[0])) ? name.substr(1) : name;
}

// Resolves "." and ".." segments of a path that starts at a root separator.
std::wstring NormalizePath(const std::wstring& path) {
    std::vector<std::wstring> components;
    size_t position = 0;
    size_t roots = 0;
    if (!path.empty() && IsSeparator(path[0])) {
        components.push_back(path.substr(0, 1));
        // Counts the root as an entry that ".." may not remove, so "/../x" ends as "/x".
        roots = 1;
        position = 1;
    }
    while (position < path.size()) {
        size_t end = path.find(L'/', position);
        // A '\' divides segments only where no '/' follows any more; before that it is part of the
        // segment.
        if (end == std::wstring::npos) end = path.find(L'\\', position);
        const size_t next = end == std::wstring::npos ? path.size() : end + 1;
        const std::wstring segment = path.substr(position, next - position);
        const std::wstring bare =
            (!segment.empty() && IsSeparator(segment.back())) ? segment.substr(0, segment.size() - 1) : segment;
        // A "." segment is dropped together with its separator.
        if (bare == L".") {
        } else if (bare == L"..") {
            if (components.size() > roots) components.pop_back();
        } else {
            components.push_back(segment);
        }
        position = next;
    }
    std::wstring out;
    for (const auto& c : components) {
        // An empty segment is stored as a lone separator; leaving out its character here turns
        // "/a//b" into "/a/b".
        if (!out.empty() && IsSeparator(out.back()) && !c.empty() && IsSeparator(c[0]))
            out += c.substr(1);
        else
            out += c;
    }
    return out;
}

}  // namespace

ZRN_UrlFtp::ZRN_UrlFtp() = default;

ZRN_UrlFtp::~ZRN_UrlFtp() = default;

ZRN_Status ZRN_UrlFtp::SetText(const std::wstring& text) {
    // The status is always OK, so a text that does not parse is reported to the caller only by
    // GetParts.
    ZRN_Url::SetText(text);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlFtp::SetParts(const std::wstring& host, const int32_t* port, std::wstring* user,
                                std::wstring* password, std::wstring* folder, std::wstring* file,
                                const std::wstring& query) {
    const std::wstring scheme = GetSchemeName(ZRN_URL_SCHEME_FTP);
    struct {
        std::wstring* text;
        int32_t escape;
    } parts[] = {{user, ZRN_URL_ESCAPE_USERINFO},
                 {password, ZRN_URL_ESCAPE_USERINFO},
                 {folder, ZRN_URL_ESCAPE_TEXT},
                 {file, ZRN_URL_ESCAPE_TEXT}};
    // Encoding comes before joining, so a ':' or '@' inside the user or password cannot be
    // mistaken for a divider. The caller's strings hold the encoded form afterwards, and after a
    // failure those handled earlier are already changed.
    for (auto& p : parts) {
        if (!p.text) continue;
        ZRN_Status st = PercentEncode(*p.text, p.escape);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    std::wstring authority;
    BuildAuthority(authority, host, port, user ? *user : std::wstring(), password ? *password : std::wstring(), 21);

    // Starting from the root makes every later separator a '/'. Folder "pics" and file "a.jpg"
    // grow to "/pics", "/pics/" and "/pics/a.jpg"; with a null folder the result is "/a.jpg".
    std::wstring path = L"/";
    if (folder) {
        Append(path, SafeName(*folder));
        AddTrailingSeparator(path);
    }
    if (file) Append(path, SafeName(*file));
    path = NormalizePath(path);

    ZRN_Status st = ZRN_Url::SetParts(scheme.c_str(), authority.c_str(), path.c_str(), query.c_str(), nullptr,
                                      ZRN_URL_ESCAPE_NONE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlFtp::GetParts(std::wstring* host, int32_t* port, std::wstring* user, std::wstring* password,
                                std::wstring* folder, std::wstring* file, std::wstring* query) const {
    std::wstring authority, path;
    ZRN_Status st = ZRN_Url::GetParts(nullptr, &authority, &path, query, nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    SplitAuthority(authority, host, port, user, password, 21);

    // Folder and file split at the last '/' (at the last '\' when there is no '/').
    size_t cut = path.rfind(L'/');
    if (cut == std::wstring::npos) cut = path.rfind(L'\\');
    std::wstring folderText = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
    std::wstring fileText = cut == std::wstring::npos ? std::wstring() : path.substr(cut + 1);

    if (user) {
        st = PercentDecode(*user, 3);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    if (password) {
        st = PercentDecode(*password, 3);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = PercentDecode(folderText, 2);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = PercentDecode(fileText, 2);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Folder and file are written only once all decoding has succeeded; the other outputs may
    // already be set when an earlier step fails.
    if (folder) *folder = folderText;
    if (file) *file = fileText;
    return ZRN_STATUS_OK;
}

ZRN_Status SplitAuthority(const std::wstring& authority, std::wstring* host, int32_t* port, std::wstring* user,
                          std::wstring* password, int32_t defaultPort) {
    // Defaults go in first, so the later steps only overwrite what the text really gives.
    // "joe:pw@cam:2121" yields user "joe", password "pw", host "cam" and port 2121.
    if (port) *port = defaultPort;
    if (password) password->clear();
    std::wstring rest = authority;
    const size_t at = authority.find(L'@');
    if (at != std::wstring::npos) {
        const std::wstring userInfo = authority.substr(0, at);
        const size_t colon = userInfo.find(L':');
        // Without a ':' colon is npos and substr takes the whole text as the user. The password
        // needs the explicit check, since npos + 1 wraps to 0 and would copy the user into it.
        if (user) *user = userInfo.substr(0, colon);
        if (password && colon != std::wstring::npos) *password = userInfo.substr(colon + 1);
        rest = authority.substr(at + 1);
    }
    const size_t colon = rest.find(L':');
    if (host) *host = rest.substr(0, colon);
    if (colon != std::wstring::npos && port) {
        std::string narrow;
        for (size_t i = colon + 1; i < rest.size() && rest[i] > 0 && rest[i] < 128; ++i)
            narrow += static_cast<char>(rest[i]);
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old value would reject a good
        // port.
        errno = 0;
        // Base 0 reads "0x50" as 80 and "010" as 8. Characters after the number are ignored, and
        // "cam:" has no digits and keeps the default.
        const long value = std::strtol(narrow.c_str(), &end, 0);
        // A port that does not read, or lies outside the port range, keeps the default.
        if (end != narrow.c_str() && errno == 0 && value >= 0 && value <= 65535) *port = static_cast<int32_t>(value);
    }
    return ZRN_STATUS_OK;
}

// User and password must arrive encoded. With default 21, user "joe", no password, host "cam" and
// port 2121 give "joe:@cam:2121"; port 21 would be left out.
ZRN_Status BuildAuthority(std::wstring& out, const std::wstring& host, const int32_t* port, const std::wstring& user,
                          const std::wstring& password, int32_t defaultPort) {
    std::wstring text;
    if (!user.empty()) {
        text += user + L':' + password;
    } else if (!password.empty()) {
        text += L':' + password;
    }
    if (!user.empty() || !password.empty()) text += L'@';
    text += host;
    if (port && *port != defaultPort) text += L':' + std::to_wstring(*port);
    // The result is built apart and swapped in last, so out may be the same string as one of the
    // inputs.
    out.swap(text);
    return ZRN_STATUS_OK;
}
