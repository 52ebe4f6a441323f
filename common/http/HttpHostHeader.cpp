/*
 * Splits a Host value at its first colon into host and port. Both are set only after the port has
 * been checked, so a failed parse leaves the host empty and the port at 80, while the received
 * text stays in the value.
 */
#include "http/HttpHostHeader.h"
#include "core/LogSite.h"
#include "http/MessageHttpTypes.h"

ZRN_SOURCE_FILE();

ZRN_HttpHostHeader::ZRN_HttpHostHeader() = default;

ZRN_HttpHostHeader::~ZRN_HttpHostHeader() = default;

void ZRN_HttpHostHeader::Reset() {
    m_id = -1;
    m_value.clear();
    m_receivedName.clear();
    m_host.clear();
    m_port = DEFAULT_PORT;
}

ZRN_Status ZRN_HttpHostHeader::Parse(const std::wstring& text) {
    m_value = text;
    m_id = ZRN_HTTP_HEADER_HOST;
    m_host.clear();
    m_port = DEFAULT_PORT;
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos) {
        m_host = text;
        return ZRN_STATUS_OK;
    }
    const std::wstring rest = text.substr(colon + 1);
    if (rest.size() >= 32 || rest.empty() || rest[0] < L'0' || rest[0] > L'9') return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    int32_t port = 0;
    for (size_t i = 0; i < rest.size() && rest[i] >= L'0' && rest[i] <= L'9'; ++i) {
        port = port * 10 + (rest[i] - L'0');
        // Testing after each digit means port is at most 65535 before the next multiplication, so
        // it cannot overflow.
        if (port > 65535) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    m_host = text.substr(0, colon);
    m_port = port;
    return ZRN_STATUS_OK;
}
