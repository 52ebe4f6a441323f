/*
 * Keeps a media type as an id and a text, with its parameters in the pairs of the inherited
 * parser. Parse and SetType look the id up in the media-type table; Write goes the other way and
 * takes the name from the id, so the received spelling is not reproduced. A type the table lacks
 * still parses, but cannot be written.
 */
#include "http/InternetMediaType.h"
#include <string_view>
#include "core/LogSite.h"
#include "http/MessageHttpTypes.h"

ZRN_SOURCE_FILE();

ZRN_InternetMediaType::ZRN_InternetMediaType() : ZRN_NameValueListParser(L';', L'=', true, L' ') {}

ZRN_InternetMediaType::ZRN_InternetMediaType(const ZRN_InternetMediaType& other)
    : ZRN_NameValueListParser(other), m_id(other.m_id), m_typeText(other.m_typeText) {}

ZRN_InternetMediaType& ZRN_InternetMediaType::operator=(const ZRN_InternetMediaType& other) {
    if (this == &other) return *this;
    ZRN_NameValueListParser::operator=(other);
    m_id = other.m_id;
    m_typeText = other.m_typeText;
    return *this;
}

ZRN_InternetMediaType::~ZRN_InternetMediaType() = default;

void ZRN_InternetMediaType::Clear() {
    ZRN_NameValueListParser::Clear();
    m_id = ZRN_MEDIA_TYPE_UNKNOWN;
    m_typeText.clear();
}

ZRN_Status ZRN_InternetMediaType::Parse(const std::wstring& text) {
    const size_t separator = text.find(m_pairSeparator);
    if (separator == std::wstring::npos) {
        m_typeText = text;
        // The base parser is not called on this path, so the pairs of an earlier parse are removed
        // here.
        m_pairs.clear();
    } else {
        m_typeText.assign(text, 0, separator);
        const ZRN_Status st = ZRN_NameValueListParser::Parse(text.substr(separator));
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // White space around the type is no part of it.
    m_id = GetMediaTypeId(HttpTrim(std::wstring_view(m_typeText)));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_InternetMediaType::Write(std::wstring& out) const {
    out.clear();
    if (m_id == ZRN_MEDIA_TYPE_UNKNOWN) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    std::wstring parameters;
    if (!m_pairs.empty()) ZRN_NameValueListParser::Write(parameters);
    const std::wstring_view name = GetMediaTypeName(m_id);
    std::wstring text;
    text.reserve(name.size() + 2 + parameters.size());  // the whole text in one allocation
    text = name;
    // The pairs are written without anything before the first one, so the two characters between
    // type and parameters are added here; they are the 2 in the reserved size.
    if (!m_pairs.empty()) {
        text += m_pairSeparator;
        text += m_secondCharacter;
        text += parameters;
    }
    // The text is built aside and swapped in at the end, so out never holds a half-written type.
    out.swap(text);
    return ZRN_STATUS_OK;
}

void ZRN_InternetMediaType::SetType(int32_t id) {
    m_typeText = GetMediaTypeName(id);
    m_id = GetMediaTypeId(m_typeText);  // an id without a row is no type (-1)
    m_pairs.clear();
}

ZRN_Status ZRN_InternetMediaType::AddParameter(const wchar_t* name, const wchar_t* value) {
    if (!name) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // No search for the name is made, so adding the same name twice gives two pairs.
    m_pairs.emplace_back(name, value ? value : L"");
    return ZRN_STATUS_OK;
}
