/*
 * Keeps a URL both as one text and as split components, and converts between the two. Setting a
 * text runs the parser and fills the components; changing components rebuilds the text through
 * UpdateText. The flag m_componentsOfText ties the two together: true means that the components
 * came from a parse of the present text, so GetParts can copy them, and false makes it parse the
 * text again. Percent escapes are handled by two free functions at the end, which work on UTF-8
 * bytes and leave their argument untouched when they fail.
 */
#include "comm/Url.h"
#include <cstring>
#include "comm/UrlParser.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"

ZRN_SOURCE_FILE();

namespace {

struct SchemeRow {
    const wchar_t* name;
    int32_t number;
};
// Read in both directions, number to name and name to number, so a new scheme needs just one row
// here.
const SchemeRow kSchemes[] = {
    {L"http", ZRN_Url::ZRN_URL_SCHEME_HTTP},
    {L"ftp", ZRN_Url::ZRN_URL_SCHEME_FTP},
    {L"rtsp", ZRN_Url::ZRN_URL_SCHEME_RTSP},
    {L"zovdev", ZRN_Url::ZRN_URL_SCHEME_DEVICE},
};

// Bytes from 128 up are parts of UTF-8 sequences and count as unsafe, which keeps the encoded text
// pure ASCII. The first test also catches the zero byte, which strchr would otherwise find as the
// end of its list.
bool IsUnsafe(unsigned char b, int32_t escape) {
    if (b <= 32 || b == 127 || b >= 128) return true;
    // In user information '%' starts an escape, '?' and '#' would end the authority.
    if (escape == ZRN_Url::ZRN_URL_ESCAPE_USERINFO) return std::strchr(":@/%?#", b) != nullptr;
    // A form reads '+' as a blank.
    if (escape == ZRN_Url::ZRN_URL_ESCAPE_FORM && b == '+') return true;
    return std::strchr("<>#%\"{}|\\^[]`", b) != nullptr;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

ZRN_Url::ZRN_Url() = default;

// A text that does not parse is kept all the same: the components stay empty, and GetParts parses
// it again and returns the failure.
ZRN_Url::ZRN_Url(const std::wstring& text) : m_text(text) {
    // The text may carry user information: only the failure is logged.
    if (Parse() != ZRN_STATUS_OK) ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

ZRN_Url::ZRN_Url(const ZRN_Url& other) { *this = other; }

ZRN_Url& ZRN_Url::operator=(const ZRN_Url& other) {
    if (this == &other) return *this;
    m_text = other.m_text;
    for (int i = 0; i < ZRN_URL_PART_COUNT; ++i) m_components[i] = other.m_components[i];
    // The flag goes with the text and components it describes, so the copy needs no parse of its
    // own.
    m_componentsOfText = other.m_componentsOfText;
    return *this;
}

ZRN_Url::~ZRN_Url() = default;

ZRN_Url& ZRN_Url::SetText(const std::wstring& text) {
    // The text already held is not parsed again, and the components stay as they are.
    if (&text == &m_text || text == m_text) return *this;
    m_text = text;
    if (Parse() != ZRN_STATUS_OK) ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return *this;
}

ZRN_Status ZRN_Url::Parse() {
    m_componentsOfText = false;
    ZRN_UrlParser parser;
    ZRN_Status st = parser.Parse(m_text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The parser fills local strings that are swapped in after it succeeded, so a failed parse
    // leaves m_components as they were. The order of the outputs has to match the ZRN_URL_PART_
    // indices, by which the parts are read afterwards.
    std::wstring parts[ZRN_URL_PART_COUNT];
    parser.GetComponents(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    for (int i = 0; i < ZRN_URL_PART_COUNT; ++i) m_components[i].swap(parts[i]);
    m_componentsOfText = true;
    return ZRN_STATUS_OK;
}

// Null outputs are skipped. When the text does not parse, the outputs given come back empty along
// with the error. The opaque part is not among the outputs.
ZRN_Status ZRN_Url::GetParts(std::wstring* scheme, std::wstring* authority, std::wstring* path, std::wstring* query,
                             std::wstring* fragment) const {
    std::wstring* outputs[] = {scheme, authority, path, query, fragment};
    if (m_componentsOfText) {
        // The components are those of this text: the parse would give them again.
        const int32_t parts[] = {ZRN_URL_PART_SCHEME, ZRN_URL_PART_AUTHORITY, ZRN_URL_PART_PATH, ZRN_URL_PART_QUERY,
                                 ZRN_URL_PART_FRAGMENT};
        for (int i = 0; i < 5; ++i) {
            if (outputs[i]) *outputs[i] = m_components[parts[i]];
        }
        return ZRN_STATUS_OK;
    }
    for (std::wstring* o : outputs) {
        if (o) o->clear();
    }
    ZRN_UrlParser parser;
    ZRN_Status st = parser.Parse(m_text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::wstring parts[ZRN_URL_PART_COUNT];
    parser.GetComponents(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    if (scheme) *scheme = parts[ZRN_URL_PART_SCHEME];
    if (authority) *authority = parts[ZRN_URL_PART_AUTHORITY];
    if (path) *path = parts[ZRN_URL_PART_PATH];
    if (query) *query = parts[ZRN_URL_PART_QUERY];
    if (fragment) *fragment = parts[ZRN_URL_PART_FRAGMENT];
    return ZRN_STATUS_OK;
}

const std::wstring& ZRN_Url::GetComponent(int32_t index) const {
    // Static, because the function returns a reference that has to outlive the call.
    static const std::wstring empty;
    if (index < 0 || index >= ZRN_URL_PART_COUNT) return empty;
    return m_components[index];
}

ZRN_Status ZRN_Url::SetParts(const wchar_t* scheme, const wchar_t* authority, const wchar_t* path, const wchar_t* query,
                             const wchar_t* fragment, int32_t escape) {
    // Cleared before anything changes: if an escape fails halfway, some components are new and the
    // text is still the old one, and GetParts must then go by the text.
    m_componentsOfText = false;
    // UpdateText writes an opaque part in place of authority, path, query and fragment, so one
    // left over would hide the values set here.
    m_components[ZRN_URL_PART_OPAQUE].clear();
    const wchar_t* values[] = {scheme, authority, path, query, fragment};
    const int32_t indices[] = {ZRN_URL_PART_SCHEME, ZRN_URL_PART_AUTHORITY, ZRN_URL_PART_PATH, ZRN_URL_PART_QUERY,
                               ZRN_URL_PART_FRAGMENT};
    for (int i = 0; i < 5; ++i) {
        std::wstring& component = m_components[indices[i]];
        if (!values[i] || !*values[i]) {
            component.clear();
            continue;
        }
        component = values[i];
        if (escape != ZRN_URL_ESCAPE_NONE) {
            ZRN_Status st = PercentEncode(component, escape);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
    }
    return UpdateText();
}

ZRN_Status ZRN_Url::SetComponent(int32_t index, const wchar_t* text, int32_t escape) {
    if (index < 0 || index >= ZRN_URL_PART_COUNT) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_componentsOfText = false;
    m_components[index].clear();
    ZRN_Status st = AppendComponent(index, text, escape);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Works on a copy, so a failed escape changes neither component nor text. The escape runs over the
// joined string, not just the added piece: what is held must still be unescaped, since "a%20"
// would become "a%2520".
ZRN_Status ZRN_Url::AppendComponent(int32_t index, const wchar_t* text, int32_t escape) {
    if (index < 0 || index >= ZRN_URL_PART_COUNT) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::wstring component = m_components[index];
    if (text) component += text;
    if (escape != ZRN_URL_ESCAPE_NONE) {
        ZRN_Status st = PercentEncode(component, escape);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    m_components[index].swap(component);
    return UpdateText();
}

ZRN_Status ZRN_Url::DecodeComponents() {
    m_componentsOfText = false;
    // Mirrors the choice in UpdateText: with an opaque part the others do not appear in the text.
    // Mode 2 leaves '+' as it is. The authority is not decoded.
    if (!m_components[ZRN_URL_PART_OPAQUE].empty()) {
        ZRN_Status st = PercentDecode(m_components[ZRN_URL_PART_OPAQUE], 2);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    } else {
        for (int32_t index : {ZRN_URL_PART_PATH, ZRN_URL_PART_QUERY, ZRN_URL_PART_FRAGMENT}) {
            ZRN_Status st = PercentDecode(m_components[index], 2);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
    }
    return UpdateText();
}

ZRN_Status ZRN_Url::UpdateText() {
    // A text built of components need not parse into the same components.
    m_componentsOfText = false;
    std::wstring text;
    const std::wstring* c = m_components;
    if (!c[ZRN_URL_PART_SCHEME].empty()) text += c[ZRN_URL_PART_SCHEME] + L':';
    if (!c[ZRN_URL_PART_OPAQUE].empty()) {
        text += c[ZRN_URL_PART_OPAQUE];
    } else {
        text += L"//";
        text += c[ZRN_URL_PART_AUTHORITY];
        const std::wstring& path = c[ZRN_URL_PART_PATH];
        if (path.empty() || path[0] != L'/') text += L'/';
        text += path;
        if (!c[ZRN_URL_PART_QUERY].empty()) text += L'?' + c[ZRN_URL_PART_QUERY];
        if (!c[ZRN_URL_PART_FRAGMENT].empty()) text += L'#' + c[ZRN_URL_PART_FRAGMENT];
    }
    m_text.swap(text);
    return ZRN_STATUS_OK;
}

// Empties the text directly, since UpdateText would make "///" of empty components.
void ZRN_Url::Clear() {
    m_text.clear();
    for (auto& c : m_components) c.clear();
    m_componentsOfText = false;
}

const wchar_t* ZRN_Url::GetSchemeName(int32_t scheme) {
    for (const auto& row : kSchemes)
        if (row.number == scheme) return row.name;
    return L"";
}

// The comparison is case-sensitive; a name that is not in the table gives 0.
int32_t ZRN_Url::GetSchemeNumber(const std::wstring& name) {
    for (const auto& row : kSchemes)
        if (name == row.name) return row.number;
    return 0;
}

ZRN_Status PercentEncode(std::wstring& text, int32_t escape) {
    if (escape < 0 || escape > ZRN_Url::ZRN_URL_ESCAPE_USERINFO) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (escape == ZRN_Url::ZRN_URL_ESCAPE_NONE) return ZRN_STATUS_OK;
    static const wchar_t digits[] = L"0123456789ABCDEF";
    // The text piece by piece between zero characters, which the conversion would take as its end.
    std::string bytes;
    // A text of 'a', a zero character and 'b' is converted as "a" and "b" with a zero byte put
    // back between them, and comes out as "a%00b".
    for (size_t start = 0;;) {
        const size_t zero = text.find(L'\0', start);
        std::string piece;
        ZRN_Status st = WideToUtf8(text.substr(start, zero == std::wstring::npos ? std::wstring::npos : zero - start).c_str(),
                                   piece, ZRN_CONVERT_REPLACE);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        bytes += piece;
        if (zero == std::wstring::npos) break;
        bytes += '\0';
        start = zero + 1;
    }
    std::wstring out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // A plain char may be signed; without the cast a byte such as 0xC3 could give a negative
        // index into the digits. U+00E9 becomes the bytes C3 A9 and so "%C3%A9".
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b == ' ' && escape == ZRN_Url::ZRN_URL_ESCAPE_FORM) {
            out += L'+';
        } else if (IsUnsafe(b, escape)) {
            out += L'%';
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        } else {
            out += static_cast<wchar_t>(b);
        }
    }
    text.swap(out);
    return ZRN_STATUS_OK;
}

ZRN_Status PercentDecode(std::wstring& text, int32_t mode) {
    std::wstring out;
    std::string pending;
    // Converts the collected bytes from 128 up in one go, because a character's UTF-8 bytes arrive
    // as separate escapes: "%C3%A9" gives 12*16+3=195 and 10*16+9=169, together one character. It
    // has to run before anything else is appended to out, or the order of the characters would
    // change.
    auto flush = [&]() -> bool {
        if (pending.empty()) return true;
        std::wstring decoded;
        const bool ok = Utf8ToWide(pending.c_str(), decoded, ZRN_CONVERT_STRICT) == ZRN_STATUS_OK &&
                        decoded.size() > 0;
        pending.clear();
        out += decoded;
        return ok;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'%') {
            // Both digits must be there: "%4" has size 2 and fails at i=0, while "%41" has size 3
            // and passes.
            if (i + 2 >= text.size()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            const unsigned char b = static_cast<unsigned char>(hi * 16 + lo);
            if (b <= 127) {
                // An ASCII byte ends any sequence before it (a zero byte included, which the
                // conversion of the sequence would take as its end).
                if (!flush()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
                out += static_cast<wchar_t>(b);
            } else {
                pending += static_cast<char>(b);
            }
            i += 2;
            continue;
        }
        if (!flush()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // Mode 1 turns a literal '+' into a blank; an escaped "%2B" takes the branch above and
        // stays a plus.
        out += (c == L'+' && mode == 1) ? L' ' : c;
    }
    // A text may end in escaped bytes, which are still pending here.
    if (!flush()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    text.swap(out);
    return ZRN_STATUS_OK;
}
