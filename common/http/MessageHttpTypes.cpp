/*
 * Translates between HTTP words and numeric ids, and supplies the comparing, trimming and widening
 * of text that goes with it. Fixed tables of rows hold the words. Most public functions near the
 * end hand a table to the shared searches NameOf and IdOf, while media types have loops of their
 * own and headers go through an index built on first use. The templates accept wide text or
 * received bytes, and CharacterOf brings both to wchar_t before they are compared. Tables and
 * index are only read once built, so no call depends on an earlier one.
 */
#include "http/MessageHttpTypes.h"
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Except in kMediaTypes, a table ends with a row whose name is null, and the id of that row is
// what IdOf returns for a word it does not find.
struct Row {
    constexpr Row(const wchar_t* rowName, int32_t rowId)
        : name(rowName), id(rowId), length(rowName ? std::char_traits<wchar_t>::length(rowName) : 0) {}
    const wchar_t* name;
    int32_t id;
    // The name's length, so that rows of another length are passed over at once.
    size_t length;
};

const Row kMethods[] = {
    {L"OPTIONS", 0}, {L"GET", 1},   {L"HEAD", 2},  {L"POST", 3},    {L"PUT", 4},
    {L"DELETE", 5},  {L"TRACE", 6}, {L"CONNECT", 7}, {nullptr, -1},
};

const Row kReasons[] = {
    {L"Continue", 100},
    {L"Switching Protocols", 101},
    {L"OK", 200},
    {L"Created", 201},
    {L"Accepted", 202},
    {L"Non-Authorative Information", 203},
    {L"No Content", 204},
    {L"Reset Content", 205},
    {L"Partial Content", 206},
    {L"Multiple Choices", 300},
    {L"Moved Permanently", 301},
    {L"Found", 302},
    {L"See Other", 303},
    {L"Not Modified", 304},
    {L"Use Proxy", 305},
    {L"Temporary Redirect", 307},
    {L"Bad Request", 400},
    {L"Unathorized", 401},
    {L"Payment Required", 402},
    {L"Forbidden", 403},
    {L"Not Found", 404},
    {L"Method Not Allowed", 405},
    {L"Not Acceptable", 406},
    {L"Proxy Authentication Required", 407},
    {L"Request Time-out", 408},
    {L"Conflict", 409},
    {L"Gone", 410},
    {L"Length Required", 411},
    {L"Precondition Failed", 412},
    {L"Request Entity Too Large", 413},
    {L"Request-URI Too Large", 414},
    {L"Unsupported Media Type", 415},
    {L"Requested range not satisfiable", 416},
    {L"Expectation Failed", 417},
    {L"Internal Server Error", 500},
    {L"Not Implemented", 501},
    {L"Bad Gateway", 502},
    {L"Service Unavailable", 503},
    {L"Gateway Time-out", 504},
    {L"HTTP Version not supported", 505},
    {nullptr, -1},
};

const Row kHeaders[] = {
    {L"Cache-Control", 257},
    {L"Connection", 258},
    {L"Date", 259},
    {L"Pragma", 260},
    {L"Trailer", 261},
    {L"Transfer-Encoding", 262},
    {L"Upgrade", 263},
    {L"Via", 264},
    {L"Warning", 265},
    {L"Cookie", 266},
    {L"Accept", 513},
    {L"Accept-Charset", 514},
    {L"Accept-Encoding", 515},
    {L"Accept-Language", 516},
    {L"Authorization", 517},
    {L"Expect", 518},
    {L"From", 519},
    {L"Host", 520},
    {L"If-Match", 521},
    {L"If-Modified-Since", 522},
    {L"If-None-Match", 523},
    {L"If-Range", 524},
    {L"If-Unmodified-Since", 525},
    {L"Max-Forwards", 526},
    {L"Proxy-Authorization", 527},
    {L"Range", 528},
    {L"Referer", 529},
    {L"TE", 530},
    {L"User-Agent", 531},
    {L"Accept-Ranges", 769},
    {L"Age", 770},
    {L"ETag", 771},
    {L"Location", 772},
    {L"Proxy-Authenticate", 773},
    {L"Retry-After", 774},
    {L"Server", 775},
    {L"Vary", 776},
    {L"WWW-Authenticate", 777},
    {L"Authentication-Info", 778},
    {L"Refresh", 779},
    {L"Allow", 1025},
    {L"Content-Encoding", 1026},
    {L"Content-Language", 1027},
    {L"Content-Length", 1028},
    {L"Content-Location", 1029},
    {L"Content-MD5", 1030},
    {L"Content-Range", 1031},
    {L"Content-Type", 1032},
    {L"Content-Disposition", 1033},
    {L"Expires", 1034},
    {L"Last-Modified", 1035},
    {nullptr, -1},
};

// The end row carries 0 instead of -1, so an unlisted value gives ZRN_HTTP_CONNECTION_NONE.
const Row kConnections[] = {{L"Keep-Alive", 1}, {L"close", 2}, {nullptr, 0}};

// No end row without a name: "unknown" (-1) ends the table.
const Row kMediaTypes[] = {
    {L"text/plain", 0},
    {L"text/html", 1},
    {L"text/css", 2},
    {L"text/javascript", 3},
    {L"text/xml", 4},
    {L"application/xml", 5},
    {L"application/xhtml+xml", 6},
    {L"application/json", 7},
    {L"application/sdp", 8},
    {L"application/soap+xml", 9},
    {L"application/x-www-form-urlencoded", 10},
    {L"application/octet-stream", 11},
    {L"multipart/form-data", 12},
    {L"image/png", 13},
    {L"image/gif", 14},
    {L"image/jpeg", 15},
    {L"image/bmp", 16},
    {L"unknown", -1},
};

const Row kMediaParameters[] = {{L"charset", 0}, {L"action", 1}, {nullptr, -1}};
const Row kCharsets[] = {{L"us-ascii", 0}, {L"utf-8", 1}, {nullptr, -1}};
const Row kAuthParameters[] = {
    {L"username", 0}, {L"realm", 1}, {L"nonce", 2}, {L"uri", 3}, {L"cnonce", 4},
    {L"nc", 5},       {L"qop", 6},   {L"response", 7}, {nullptr, -1},
};

// Only A to Z change, whatever the locale; other characters come back as they are.
wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// A character of a text, or a byte of received bytes read as the character of its value.
wchar_t CharacterOf(wchar_t c) { return c; }
// Where char is signed, the byte 0xE9 is -23 and would widen to a wrong character; going through
// unsigned char gives 233.
wchar_t CharacterOf(char b) { return static_cast<wchar_t>(static_cast<unsigned char>(b)); }

// Compares the counted text a with the null-terminated b. A null pointer on either side gives
// false, even when length is 0.
template <typename Char>
bool EqualsNoCase(const Char* a, size_t length, const wchar_t* b) {
    if (!a || !b) return false;
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = CharacterOf(a[i]);
        // Testing b for its end first keeps the loop from reading past a shorter b, also when a
        // itself contains a null character.
        if (b[i] == 0 || (c != b[i] && Lower(c) != Lower(b[i]))) return false;
    }
    // Catches a b that is longer: "Dat" agrees with "Date" for three characters, but b[3] is 'e',
    // so the answer is false.
    return b[length] == 0;
}

// The result is a view into the caller's characters. Blank-only text is used up by the first loop,
// which leaves an empty view at the start of the text.
template <typename Char>
std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// IdOf calls this only after finding the lengths equal, which keeps the index within the row's
// name.
template <typename Char>
bool EqualsExactly(std::basic_string_view<Char> a, const wchar_t* b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (CharacterOf(a[i]) != b[i]) return false;  // the row's null ends a shorter name
    return b[a.size()] == 0;
}

// Stops at the null name before looking at that row's id, so -1 gives the empty text. The table
// must have such an end row, which kMediaTypes lacks.
const wchar_t* NameOf(const Row* table, int32_t id) {
    for (const Row* row = table; row->name; ++row)
        if (row->id == id) return row->name;
    return L"";
}

template <typename Char>
int32_t IdOf(const Row* table, std::basic_string_view<Char> name, bool noCase) {
    const Row* row = table;
    for (; row->name; ++row) {
        if (row->length != name.size()) continue;
        if (noCase ? EqualsNoCase(name.data(), name.size(), row->name) : EqualsExactly(name, row->name)) return row->id;
    }
    // The loop has stopped at the end row, so this is the table's own "not found" id.
    return row->id;
}

// The header table, the most searched, indexed once: its rows by the length of their names and
// by id. Lookups answer as the searches over the table do.
class HeaderIndex {
public:
    HeaderIndex() {
        for (const Row* row = kHeaders; row->name; ++row) {
            // Grows the list so that the name's length is a valid index; lengths that no header
            // has keep an empty bucket.
            if (row->length >= m_byLength.size()) m_byLength.resize(row->length + 1);
            m_byLength[row->length].push_back(row);
            m_byId.push_back(row);
        }
        // The binary search in NameOf needs ascending ids. A stable sort keeps table order among
        // equal ids, so the first listed row would win, as in a search from the top.
        std::stable_sort(m_byId.begin(), m_byId.end(), [](const Row* a, const Row* b) { return a->id < b->id; });
    }
    template <typename Char>
    int32_t IdOf(std::basic_string_view<Char> name) const {
        // A name longer than any header has no bucket. Otherwise only names of equal length are
        // compared: "host" meets just Date, From, Host, ETag and Vary.
        if (name.size() < m_byLength.size()) {
            for (const Row* row : m_byLength[name.size()])
                if (EqualsNoCase(name.data(), name.size(), row->name)) return row->id;
        }
        return ZRN_HTTP_HEADER_UNKNOWN;
    }
    const wchar_t* NameOf(int32_t id) const {
        const auto row =
            std::lower_bound(m_byId.begin(), m_byId.end(), id, [](const Row* r, int32_t i) { return r->id < i; });
        // lower_bound finds the first id not below the one asked for, so equality must still be
        // checked: 267 lands on Accept (513) and gives the empty text.
        return row != m_byId.end() && (*row)->id == id ? (*row)->name : L"";
    }

private:
    std::vector<std::vector<const Row*>> m_byLength;
    std::vector<const Row*> m_byId;
};

// The index is built at the first call, and the language makes other threads wait until that is
// done.
const HeaderIndex& Headers() {
    static const HeaderIndex index;
    return index;
}

}  // namespace

bool HttpEqualsNoCase(const wchar_t* a, size_t length, const wchar_t* b) { return EqualsNoCase(a, length, b); }

bool HttpEqualsNoCase(const std::wstring& a, const wchar_t* b) { return EqualsNoCase(a.data(), a.size(), b); }

bool HttpEqualsNoCase(std::string_view a, const wchar_t* b) { return EqualsNoCase(a.data(), a.size(), b); }

// The offset is taken while the view still matches the text, and the tail goes first because
// erasing the front would shift the end position. For "  ab " first is 2: erase(4) leaves "  ab",
// then two characters go from the front.
void HttpTrimInPlace(std::wstring& text) {
    const std::wstring_view kept = TrimBlanks(std::wstring_view(text));
    const size_t first = static_cast<size_t>(kept.data() - text.data());
    text.erase(first + kept.size());
    text.erase(0, first);
}

std::wstring HttpTrim(const std::wstring& text) { return std::wstring(TrimBlanks(std::wstring_view(text))); }

// The view returned shares the caller's characters and must not outlive them; the std::wstring
// form returns a copy.
std::string_view HttpTrim(std::string_view text) { return TrimBlanks(text); }

std::wstring_view HttpTrim(std::wstring_view text) { return TrimBlanks(text); }

// No decoding takes place: the UTF-8 bytes C3 A9 become two characters, 195 and 169.
std::wstring HttpWiden(std::string_view bytes) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return std::wstring(data, data + bytes.size());
}

const wchar_t* GetHttpMethodName(int32_t id) { return NameOf(kMethods, id); }
const wchar_t* GetHttpReason(int32_t code) { return NameOf(kReasons, code); }
const wchar_t* GetHttpHeaderName(int32_t id) { return Headers().NameOf(id); }
const wchar_t* GetHttpConnectionName(int32_t id) { return NameOf(kConnections, id); }
const wchar_t* GetMediaParameterName(int32_t id) { return NameOf(kMediaParameters, id); }
const wchar_t* GetCharsetName(int32_t id) { return NameOf(kCharsets, id); }
const wchar_t* GetAuthParameterName(int32_t id) { return NameOf(kAuthParameters, id); }

// The loop has no other bound than the "unknown" row, which must therefore stay in the table, and
// last. An unlisted id such as 17 runs on to it and gives "unknown".
const wchar_t* GetMediaTypeName(int32_t id) {
    for (const Row* row = kMediaTypes;; ++row) {
        if (row->id == id || row->id == ZRN_MEDIA_TYPE_UNKNOWN) return row->name;
    }
}

// Case counts here: "GET" gives 1, "get" gives -1.
int32_t GetHttpMethodId(const std::wstring& name) { return IdOf(kMethods, std::wstring_view(name), false); }
int32_t GetHttpHeaderId(const std::wstring& name) { return Headers().IdOf(std::wstring_view(name)); }
int32_t GetHttpHeaderId(std::string_view name) { return Headers().IdOf(name); }
int32_t GetHttpConnectionId(const std::wstring& name) { return IdOf(kConnections, std::wstring_view(name), true); }
int32_t GetHttpConnectionId(std::string_view name) { return IdOf(kConnections, name, true); }
int32_t GetAuthParameterId(const std::wstring& name) { return IdOf(kAuthParameters, std::wstring_view(name), true); }

// The whole name must match, so parameters have to be cut off beforehand: "text/html;
// charset=utf-8" gives -1.
int32_t GetMediaTypeId(std::wstring_view name) {
    for (const Row* row = kMediaTypes;; ++row) {
        if (row->id == ZRN_MEDIA_TYPE_UNKNOWN) return ZRN_MEDIA_TYPE_UNKNOWN;
        if (row->length == name.size() && EqualsNoCase(name.data(), name.size(), row->name)) return row->id;
    }
}

// NameOf never returns null, so the first character can be read directly; it is the terminator for
// a code without a row, such as 306.
bool IsHttpStatusKnown(int32_t code) { return *GetHttpReason(code) != 0; }

// Each range runs from the group's base to one past its last listed id, so 256 and 267 pass
// without having a row. A header added beyond that needs a wider range here, and in
// IsResponseHeaderId if its group is shared.
bool IsRequestHeaderId(int32_t id) {
    return (id >= 256 && id <= 267) || (id >= 512 && id <= 532) || (id >= 1024 && id <= 1036);
}

bool IsResponseHeaderId(int32_t id) {
    return (id >= 256 && id <= 267) || (id >= 768 && id <= 780) || (id >= 1024 && id <= 1036);
}
