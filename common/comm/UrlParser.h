#pragma once
#include <string>
#include "core/Status.h"

// Splits a URL text into the six components of ZRN_Url by the URI-reference grammar of
// RFC 2396. Records where each component starts and ends; never decodes or changes the text.
class ZRN_UrlParser {
public:
    ZRN_UrlParser();

    ZRN_Status Parse(const std::wstring& text);
    // Each output receives its recorded component, or is emptied when the component is unset.
    ZRN_Status GetComponents(std::wstring& scheme, std::wstring& opaque, std::wstring& authority, std::wstring& path,
                             std::wstring& query, std::wstring& fragment) const;
    void Reset();

private:
    enum { SCHEME, OPAQUE, AUTHORITY, PATH, QUERY, FRAGMENT, COUNT };

    bool AtEnd() const { return m_position >= m_text->size(); }
    wchar_t Peek() const { return AtEnd() ? 0 : (*m_text)[m_position]; }
    bool PeekIs(wchar_t c) const { return !AtEnd() && (*m_text)[m_position] == c; }
    ZRN_Status Expect(wchar_t c);
    ZRN_Status Begin(int component);
    void End(int component) { m_end[component] = static_cast<int>(m_position); }

    bool HasScheme() const;
    ZRN_Status ParseAbsolute();
    ZRN_Status ParseRelative();
    ZRN_Status ParseScheme();
    ZRN_Status ParseOpaque();
    ZRN_Status ParseNetPath();
    ZRN_Status ParseAbsPath();
    ZRN_Status ParseRelPath();
    ZRN_Status ParseSegments();
    void ParseSegment();
    ZRN_Status ParseUricComponent(int component);

    const std::wstring* m_text = nullptr;
    size_t m_position = 0;
    int m_start[COUNT];
    int m_end[COUNT];
};

// 0 for a valid host name (labels of letters, digits and '-', optionally '_'; a trailing '.'
// allowed), ZRN_STATUS_OPERATION_FAILED otherwise.
ZRN_Status ValidateHostName(const std::wstring& text, bool allowUnderscore);
ZRN_Status ValidateHostName(const char* text, bool allowUnderscore);
// 0 when the text is an IPv4 address in the address forms (device-id part accepted); a port
// only when allowed. The 8-bit form allows no port.
ZRN_Status ValidateIPv4Text(const std::wstring& text, bool allowPort);
ZRN_Status ValidateIPv4Text(const char* text);
