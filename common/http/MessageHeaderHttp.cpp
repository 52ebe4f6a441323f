/*
 * Carries one header as an id and a value. The name is not stored for known headers but looked up
 * from the id whenever it is asked for.
 */
#include "http/MessageHeaderHttp.h"
#include <utility>
#include "http/MessageHttpTypes.h"

ZRN_MessageHeaderHttp::ZRN_MessageHeaderHttp() = default;

ZRN_MessageHeaderHttp::ZRN_MessageHeaderHttp(int32_t id, const std::wstring& value) : m_id(id), m_value(value) {}

ZRN_MessageHeaderHttp::ZRN_MessageHeaderHttp(int32_t id, std::wstring&& value) : m_id(id), m_value(std::move(value)) {}

ZRN_MessageHeaderHttp::~ZRN_MessageHeaderHttp() = default;

std::wstring ZRN_MessageHeaderHttp::GetName() const {
    const wchar_t* name = GetHttpHeaderName(m_id);
    // An empty table name, not a null one, marks an id without a row.
    if (*name) return name;
    return m_receivedName;
}
