/*
 * Turns the text of an Authorization header into a scheme, the full list of pairs and an array of
 * digest parameters indexed by id. Parse resets the object first, so a text that fails leaves
 * nothing of an earlier header behind.
 */
#include "http/HttpAuthorizationHeader.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_HttpAuthorizationHeader::ZRN_HttpAuthorizationHeader() = default;

ZRN_HttpAuthorizationHeader::~ZRN_HttpAuthorizationHeader() = default;

void ZRN_HttpAuthorizationHeader::Reset() {
    m_id = -1;
    m_value.clear();
    m_receivedName.clear();
    m_scheme.clear();
    for (std::wstring& p : m_parameters) p.clear();
    m_list.Clear();
}

const std::wstring& ZRN_HttpAuthorizationHeader::GetParameter(int32_t id) const {
    static const std::wstring empty;
    if (id < 0 || id >= ZRN_AUTH_PARAMETER_COUNT) return empty;
    return m_parameters[id];
}

ZRN_Status ZRN_HttpAuthorizationHeader::Parse(const std::wstring& text) {
    Reset();
    const size_t space = text.find(L' ');
    if (space == std::wstring::npos) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Set only once the space is found, so after a failed parse the id is still -1.
    m_id = ZRN_HTTP_HEADER_AUTHORIZATION;
    m_value = text;
    m_scheme = text.substr(0, space);
    // The text passed on still begins with the space, which the list skips as white space before a
    // pair.
    m_list.Parse(text.substr(space));
    for (int32_t id = 0; id < ZRN_AUTH_PARAMETER_COUNT; ++id) {
        const wchar_t* name = GetAuthParameterName(id);
        for (auto it = m_list.Begin(); it != m_list.End(); ++it) {
            if (HttpEqualsNoCase(it->first, name)) {
                m_parameters[id] = ZRN_HttpAuthParameterList::Unquote(it->second);
                break;
            }
        }
    }
    return ZRN_STATUS_OK;
}
