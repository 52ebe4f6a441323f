#include <algorithm>
#include <string_view>
#include <utility>
#include "core/Buffer.h"
#include "core/LogSite.h"
#include "http/MessageHttp.h"

ZRN_SOURCE_FILE();

namespace {

constexpr std::wstring_view kLineEnd = L"\r\n";
constexpr std::wstring_view kNameEnd = L": ";

const wchar_t* VersionText(int32_t version) {
    switch (version) {
        case ZRN_MessageHttp::ZRN_HTTP_VERSION_1_0:
            return L"HTTP/1.0";
        case ZRN_MessageHttp::ZRN_HTTP_VERSION_1_1:
            return L"HTTP/1.1";
        default:
            return nullptr;
    }
}

// A character that would end or split a line of the head.
bool HasLineBreak(std::wstring_view text) {
    for (wchar_t c : text)
        if (c == L'\r' || c == L'\n' || c == 0) return true;
    return false;
}

// A request target goes out as one token of visible ASCII characters.
bool IsValidTarget(const std::wstring& target) {
    if (target.empty()) return false;
    for (wchar_t c : target)
        if (c <= L' ' || c >= 0x7F) return false;
    return true;
}

}  // namespace

// The texts written hold no null (HasLineBreak and IsValidTarget refuse them), so each is written whole.
ZRN_Status ZRN_MessageHttp::WriteText(std::wstring_view text) {
    const ZRN_Status st = WriteWString(text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::WriteHead(std::wstring_view startLine) {
    ZRN_Status st = WriteText(startLine);
    if (st == ZRN_STATUS_OK) st = WriteText(kLineEnd);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    for (const ZRN_MessageHeaderHttp& header : m_headers) {
        // The table's name of the id, else the name as received.
        const wchar_t* tableName = GetHttpHeaderName(header.GetId());
        const std::wstring_view name =
            *tableName ? std::wstring_view(tableName) : std::wstring_view(header.GetReceivedName());
        if (name.empty()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Header %d has no name; not written", static_cast<int>(header.GetId()));
            continue;
        }
        if (HasLineBreak(name) || HasLineBreak(header.GetValue())) {
            ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Header %S holds a line break; message not written", name.data());
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        st = WriteText(name);
        if (st == ZRN_STATUS_OK) st = WriteText(kNameEnd);
        if (st == ZRN_STATUS_OK) st = WriteText(header.GetValue());
        if (st == ZRN_STATUS_OK) st = WriteText(kLineEnd);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = WriteText(kLineEnd);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_rawHeadLength = GetByteCount();

    // The body goes out from its start, also when the message is sent again.
    m_bodySent = 0;
    if (m_body) {
        int32_t offset = static_cast<int32_t>(m_bodyStart);
        if (m_body->SeekRead(0, offset) != ZRN_STATUS_OK) {
            // A buffer that cannot seek is sent from where it stands, as long as it holds the body.
            uint32_t size = 0;
            if (m_body->GetReadableSize(size) != ZRN_STATUS_OK || size < m_bodyLength) {
                ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Body cannot be read from its start again");
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
        }
    }
    const int32_t type = m_contentType.GetId();
    if (m_body && m_bodyLength != 0 &&
        (type == ZRN_MEDIA_TYPE_IMAGE_PNG || type == ZRN_MEDIA_TYPE_IMAGE_GIF || type == ZRN_MEDIA_TYPE_IMAGE_JPEG))
        SetTextProtocol(false);
    // A new answer to this message is coming: dumps of it start in its head.
    m_dumpSeenStart = false;
    m_dumpLineEmpty = true;
    m_dumpPastHead = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::WriteBodyPart() {
    if (!m_body || m_bodySent >= m_bodyLength) {
        m_complete = true;
        return ZRN_STATUS_OK;
    }
    uint32_t n = std::min(BUFFER_SIZE - GetByteCount(), m_bodyLength - m_bodySent);
    if (n != 0) {
        const ZRN_Status st = WriteFromBuffer(m_body, n);
        if (st != ZRN_STATUS_OK || n == 0) {
            ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Body gave %u of the %u bytes announced", m_bodySent, m_bodyLength);
            m_complete = true;
            return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_OPERATION_FAILED);
        }
        m_bodySent += n;
    }
    m_complete = m_bodySent >= m_bodyLength;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::GenerateRequest() {
    ClearRawBuffer();
    m_rawHeadLength = 0;
    if (!m_complete) return WriteBodyPart();  // the next part of the body

    const wchar_t* version = VersionText(m_version);
    if (!version) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const std::wstring_view method = GetHttpMethodName(m_method);
    if (method.empty()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Request without a method");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    std::wstring authority;
    const std::wstring target = RequestTarget(m_url, authority);
    if (!IsValidTarget(target)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Request target '%S' cannot be sent", target.c_str());
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // The Host header goes right after the request line.
    if (m_version == ZRN_HTTP_VERSION_1_1 && FindHeader(ZRN_HTTP_HEADER_HOST, nullptr) != ZRN_STATUS_OK)
        m_headers.emplace_front(ZRN_HTTP_HEADER_HOST, HostOfAuthority(std::move(authority)));

    std::wstring line;
    line.reserve(method.size() + target.size() + 10);
    line.append(method).append(1, L' ').append(target).append(1, L' ').append(version);
    LogText() << line;
    const ZRN_Status st = WriteHead(line);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return WriteBodyPart();
}

ZRN_Status ZRN_MessageHttp::GenerateResponse() {
    ClearRawBuffer();
    m_rawHeadLength = 0;
    if (!m_complete) return WriteBodyPart();

    // An answer whose request came in an unsupported version goes out in HTTP/1.1.
    const wchar_t* version = VersionText(m_version == ZRN_HTTP_VERSION_UNSUPPORTED ? ZRN_HTTP_VERSION_1_1 : m_version);
    if (!version) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (!m_body || m_bodyLength == 0) {
        if (m_statusCode == 200)
            SetStatusCode(204);
        else
            SetHeaderNumber(ZRN_HTTP_HEADER_CONTENT_LENGTH, 0, true);
    }
    if (HasLineBreak(m_reason)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Reason holds a line break; message not written");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    const std::wstring line = std::wstring(version) + L" " + std::to_wstring(m_statusCode) + L" " + m_reason;
    LogText() << line;
    const ZRN_Status st = WriteHead(line);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return WriteBodyPart();
}
