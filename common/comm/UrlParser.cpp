/*
 * Splits a URL in one pass from left to right by moving a single position through the text and
 * noting where each component begins and ends. A first look ahead decides between the absolute and
 * the relative form, and the methods for each form call one another down to single path segments.
 * Only offsets and a pointer to the caller's string are kept, so that string must stay alive and
 * unchanged from Parse until GetComponents has copied the pieces out. The functions at the end
 * check host names and IPv4 texts and do not use the parser.
 */
#include "comm/UrlParser.h"
#include <cstring>
#include "comm/Address.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
bool IsAlphaNum(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }
// wcschr also finds the terminating zero, so without the test for 0 a zero would count as a match.
// Peek returns 0 at the end of the text, and the scanning loops rely on every class refusing it.
bool IsMark(wchar_t c) { return c != 0 && std::wcschr(L"-_.!~*'()", c) != nullptr; }
bool IsReserved(wchar_t c) { return c != 0 && std::wcschr(L";/?:@&=+$,", c) != nullptr; }
bool IsUric(wchar_t c) { return IsReserved(c) || IsAlphaNum(c) || IsMark(c) || c == L'%'; }
// The reserved characters without '/': the first character of an opaque part, since a '/' there
// starts a path instead.
bool IsUricNoSlash(wchar_t c) {
    return (c != 0 && std::wcschr(L";?:@&=+$,", c) != nullptr) || IsAlphaNum(c) || IsMark(c) || c == L'%';
}
// Leaves out ';', '/' and '?', which end a run of segment characters and are handled by the
// callers.
bool IsPchar(wchar_t c) {
    return IsAlphaNum(c) || IsMark(c) || c == L'%' || (c != 0 && std::wcschr(L":@&=+$,", c) != nullptr);
}
// For the first segment of a relative path: ';' is allowed, but ':' is not, because it would mark
// a scheme.
bool IsRelSegmentChar(wchar_t c) {
    return IsAlphaNum(c) || IsMark(c) || c == L'%' || (c != 0 && std::wcschr(L";@&=+$,", c) != nullptr);
}
bool IsSchemeChar(wchar_t c) { return IsAlphaNum(c) || c == L'+' || c == L'-' || c == L'.'; }
}  // namespace

ZRN_UrlParser::ZRN_UrlParser() { Reset(); }

void ZRN_UrlParser::Reset() {
    // -1 means not seen, which differs from a component that is present but empty, where start and
    // end are equal.
    for (int i = 0; i < COUNT; ++i) m_start[i] = m_end[i] = -1;
    m_position = 0;
}

ZRN_Status ZRN_UrlParser::Expect(wchar_t c) {
    // The end of the text and a wrong character give different statuses; the position moves only
    // on a match.
    if (AtEnd()) return ZRN_FAIL(ZRN_STATUS_FILE_END_OF_FILE);
    if ((*m_text)[m_position] != c) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    ++m_position;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::Begin(int component) {
    // Each component may begin once per parse; Reset makes it available again.
    if (m_start[component] != -1) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    m_start[component] = static_cast<int>(m_position);
    return ZRN_STATUS_OK;
}

// Looks for a ':' ahead of any '/', '?' or '#' without moving the position. "a/b:c" is therefore
// relative, while "host:80/x" is absolute with scheme "host" and opaque part "80/x".
bool ZRN_UrlParser::HasScheme() const {
    size_t i = 0;
    const std::wstring& t = *m_text;
    while (i < t.size() && t[i] == L' ') ++i;
    for (; i < t.size(); ++i) {
        const wchar_t c = t[i];
        if (c == L':') return true;
        if (c == L'#' || c == L'/' || c == L'?') return false;
    }
    return false;
}

ZRN_Status ZRN_UrlParser::Parse(const std::wstring& text) {
    Reset();
    m_text = &text;
    ZRN_Status st = HasScheme() ? ParseAbsolute() : ParseRelative();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (PeekIs(L'#')) {
        ++m_position;
        st = ParseUricComponent(FRAGMENT);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    // Whatever the grammar does not take ends the URL.
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::ParseAbsolute() {
    ZRN_Status st = ParseScheme();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (PeekIs(L'/')) {
        // Two slashes announce an authority, one only a path. Without any slash the rest is opaque
        // and a '?' belongs to it: "mailto:a?b" has the opaque part "a?b" and no query.
        st = (m_position + 1 < m_text->size() && (*m_text)[m_position + 1] == L'/') ? ParseNetPath() : ParseAbsPath();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (PeekIs(L'?')) {
            ++m_position;
            st = ParseUricComponent(QUERY);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
        return ZRN_STATUS_OK;
    }
    st = ParseOpaque();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::ParseRelative() {
    ZRN_Status st;
    if (PeekIs(L'/') && m_position + 1 < m_text->size() && (*m_text)[m_position + 1] == L'/')
        st = ParseNetPath();
    else if (PeekIs(L'/'))
        st = ParseAbsPath();
    else
        st = ParseRelPath();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (PeekIs(L'?')) {
        ++m_position;
        st = ParseUricComponent(QUERY);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::ParseScheme() {
    ZRN_Status st = Begin(SCHEME);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    while (!AtEnd() && Peek() != L':') {
        if (!IsSchemeChar(Peek())) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        ++m_position;
    }
    // The end is noted before the ':' is consumed, which keeps it out of the scheme.
    End(SCHEME);
    st = Expect(L':');
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::ParseOpaque() {
    ZRN_Status st = Begin(OPAQUE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An opaque part may be empty when the text ends right after the ':'.
    if (!AtEnd()) {
        if (!IsUricNoSlash(Peek())) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        ++m_position;
        while (IsUric(Peek())) ++m_position;
    }
    End(OPAQUE);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::ParseNetPath() {
    ZRN_Status st = Expect(L'/');
    if (st == ZRN_STATUS_OK) st = Expect(L'/');
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Begun after both slashes, so they are not part of the authority. Its characters are not
    // checked here, and it may be empty: "///a" gives an empty authority and path "/a".
    st = Begin(AUTHORITY);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    while (!AtEnd() && Peek() != L'#' && Peek() != L'/' && Peek() != L'?') ++m_position;
    End(AUTHORITY);
    if (PeekIs(L'/')) {
        st = ParseAbsPath();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::ParseAbsPath() {
    // Begun before the slash is consumed, so the path keeps its leading '/'.
    ZRN_Status st = Begin(PATH);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ParseSegments();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    End(PATH);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::ParseSegments() {
    ZRN_Status st = Expect(L'/');
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A segment may be empty, so "/a//b" and a closing '/' are accepted.
    ParseSegment();
    while (PeekIs(L'/')) {
        ++m_position;
        ParseSegment();
    }
    return ZRN_STATUS_OK;
}

void ZRN_UrlParser::ParseSegment() {
    while (IsPchar(Peek())) ++m_position;
    if (PeekIs(L';')) {
        ++m_position;
        while (IsPchar(Peek())) ++m_position;
    }
}

ZRN_Status ZRN_UrlParser::ParseRelPath() {
    ZRN_Status st = Begin(PATH);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A relative text without leading slash needs at least one path character: the empty text,
    // "?x=1" and "#f" all fail.
    if (AtEnd()) return ZRN_FAIL(ZRN_STATUS_FILE_END_OF_FILE);
    if (!IsRelSegmentChar(Peek())) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    while (IsRelSegmentChar(Peek())) ++m_position;
    if (PeekIs(L'/')) {
        st = ParseSegments();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    End(PATH);
    return ZRN_STATUS_OK;
}

// The caller has already passed the '?' or '#', so neither is recorded. A query stops at '#',
// which is in no class here, and either component stops at a space or a character outside ASCII
// without an error.
ZRN_Status ZRN_UrlParser::ParseUricComponent(int component) {
    ZRN_Status st = Begin(component);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    while (IsUric(Peek())) ++m_position;
    End(component);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlParser::GetComponents(std::wstring& scheme, std::wstring& opaque, std::wstring& authority,
                                        std::wstring& path, std::wstring& query, std::wstring& fragment) const {
    // The order must match the enum of component numbers, as the loop uses one index for both.
    std::wstring* outputs[COUNT] = {&scheme, &opaque, &authority, &path, &query, &fragment};
    for (int i = 0; i < COUNT; ++i) {
        // A component that was begun but not ended when a parse failed still has end -1 and comes
        // out empty.
        if (m_text && m_start[i] >= 0 && m_end[i] >= m_start[i])
            outputs[i]->assign(*m_text, static_cast<size_t>(m_start[i]), static_cast<size_t>(m_end[i] - m_start[i]));
        else
            outputs[i]->clear();
    }
    return ZRN_STATUS_OK;
}

// Walks the text label by label. "cam.local." passes because the last dot ends the text, while
// "a..b" fails on an empty label. The limit of 255 counts the dots, and an empty text has no label
// to check and gives OK.
ZRN_Status ValidateHostName(const std::wstring& text, bool allowUnderscore) {
    if (text.size() > 255) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const size_t labelStart = i;
        while (i < n && text[i] != L'.') {
            const wchar_t c = text[i];
            const bool ok = IsAlphaNum(c) || c == L'-' || (allowUnderscore && c == L'_');
            if (!ok) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            ++i;
        }
        const size_t length = i - labelStart;
        if (length == 0 || length > 63) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // The length check above guarantees at least one character, so both positions lie inside
        // the label.
        if (text[labelStart] == L'-' || text[i - 1] == L'-') return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        if (i < n) ++i;  // the '.'; one that ends the text is a trailing dot
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ValidateHostName(const char* text, bool allowUnderscore) {
    if (!text) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    std::wstring wide;
    // The cast through unsigned char keeps bytes from 128 up positive; they become characters that
    // the label check refuses.
    for (const char* p = text; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    ZRN_Status st = ValidateHostName(wide, allowUnderscore);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ValidateIPv4Text(const std::wstring& text, bool allowPort) {
    ZRN_Address address;
    // The address class does the reading, so this accepts the same forms as a device address and
    // then narrows them by type.
    ZRN_Status st = address.SetText(text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // In an IPv4 text that has been read, a ':' is taken as the sign of a port.
    if (!allowPort && text.find(L':') != std::wstring::npos) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ValidateIPv4Text(const char* text) {
    // Null is an invalid parameter here, whereas the host name check answers it with a failed
    // operation.
    if (!text) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::wstring wide;
    for (const char* p = text; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    ZRN_Status st = ValidateIPv4Text(wide, false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
