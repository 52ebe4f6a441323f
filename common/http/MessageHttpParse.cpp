#include <string.h>
#include <algorithm>
#include <new>
#include <utility>
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "http/MessageHttp.h"

ZRN_SOURCE_FILE();

namespace {

bool IsBlank(uint8_t b) { return b == ' ' || b == '\t'; }

bool IsHeaderNameEnd(uint8_t b) {
    if (b < 0x20 || b == 0x7F) return true;
    return strchr("()<>@,;:\\\"/[]?={} \t", b) != nullptr;
}

bool IsCredentialHeader(const std::wstring& name) {
    return HttpEqualsNoCase(name, L"Authorization") || HttpEqualsNoCase(name, L"Proxy-Authorization");
}

// What a log line may show of a header value: a credential by its scheme only.
std::wstring LoggableValue(const std::wstring& name, const std::wstring& value) {
    if (!IsCredentialHeader(name)) return value;
    const std::wstring trimmed = HttpTrim(value);
    return trimmed.substr(0, trimmed.find_first_of(L" \t"));
}

// The request target as the log shows it: without user information.
std::wstring LoggableTarget(const std::wstring& target) {
    const size_t at = target.find(L'@');
    if (at == std::wstring::npos) return target;
    const size_t scheme = target.find(L"://");
    const size_t start = scheme == std::wstring::npos ? 0 : scheme + 3;
    return target.substr(0, start) + target.substr(at + 1);
}

// The items of a comma-separated header value, trimmed; empty items dropped.
std::vector<std::wstring> ListItems(const std::wstring& value) {
    std::vector<std::wstring> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(L',', start);
        std::wstring item = HttpTrim(value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (!item.empty()) items.push_back(std::move(item));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    return items;
}

// A status code token: all digits, else 0 (no number).
int32_t StatusNumber(const std::wstring& token) {
    if (token.empty()) return 0;
    int32_t value = 0;
    for (wchar_t c : token) {
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + (c - L'0');
    }
    return value;
}

}  // namespace

// Receiving.

void ZRN_MessageHttp::BeginReceive(bool request) {
    ClearLogText();
    ClearArgs();
    m_receivingRequest = request;
    m_version = ZRN_HTTP_VERSION_1_1;
    m_statusCode = 200;
    m_reason.clear();
    if (request) {
        m_method = ZRN_HTTP_METHOD_NONE;
        m_url.Clear();
    }
    m_headers.clear();
    delete m_body;
    m_body = nullptr;
    m_contentLength = 0;
    m_contentType.Clear();
    m_cookies.Clear();
    m_host.Reset();
    m_authorization.Reset();
    m_close = false;
    if (!m_head.empty()) explicit_bzero(m_head.data(), m_head.size());
    m_head.clear();
    m_head.reserve(2048);  // most heads never move (and leave a copy of a credential behind)
    m_headIndex = 0;
    m_headLineStart = 0;
    m_contentLengthSeen = false;
    m_chunkedBody = false;
    m_chunked.Reset();
    m_bodyStart = 0;
    m_bodyLength = 0;
    m_bodySent = 0;
    m_phase = PHASE_HEAD;
    m_complete = false;
}

void ZRN_MessageHttp::DropBody() {
    // A message that failed has no body: part of one would pass for the whole.
    delete m_body;
    m_body = nullptr;
    m_bodyLength = 0;
}

void ZRN_MessageHttp::SetRequestFailure(int32_t code) {
    if (m_receivingRequest && m_statusCode == 200) SetStatusCode(code);
}

ZRN_Status ZRN_MessageHttp::ParseRawReadBufferForAResponse() {
    if (m_complete) BeginReceive(false);
    const ZRN_Status st = ReceiveBytes(GetRawBuffer(), GetByteCount());
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Error parsing response");
        DropBody();
        m_phase = PHASE_DONE;
        m_complete = true;
        return st;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ParseRawReadBufferForARequest() {
    if (m_complete) BeginReceive(true);
    const ZRN_Status st = ReceiveBytes(GetRawBuffer(), GetByteCount());
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        if (m_statusCode == 200) {
            ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Error parsing request");
            SetStatusCode(400);
        }
        DropBody();
        m_phase = PHASE_DONE;
        m_complete = true;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ReceiveBytes(const uint8_t* data, uint32_t length) {
    uint32_t i = 0;
    if (m_phase == PHASE_HEAD) {
        bool headEnded = false;
        while (i < length && !headEnded) {
            const uint8_t b = data[i++];
            if (m_head.empty() && (b == '\r' || b == '\n')) continue;  // line breaks before the start line
            if (m_head.size() >= MAX_HEAD_LENGTH) {
                ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Message head longer than %u bytes", MAX_HEAD_LENGTH);
                SetRequestFailure(400);
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            if (m_head.size() == m_head.capacity()) {
                // Grown by hand, so the old bytes (a credential among them) are wiped, not left behind.
                std::string grown;
                grown.reserve(std::max<size_t>(2 * m_head.capacity(), 2048));
                grown.append(m_head);
                explicit_bzero(m_head.data(), m_head.size());
                m_head.swap(grown);
            }
            m_head += static_cast<char>(b);
            if (b != '\n') continue;
            // The line this byte ends: empty (but for a carriage return) ends the head.
            const size_t line = m_head.size() - 1 - m_headLineStart;
            if (line == 0 || (line == 1 && m_head[m_headLineStart] == '\r')) headEnded = true;
            m_headLineStart = m_head.size();
        }
        if (!headEnded) return ZRN_STATUS_OK;  // the rest of the head comes with the next bytes
        ZRN_Status st = ParseHead();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    if (m_phase == PHASE_BODY || m_phase == PHASE_CHUNKED) {
        const ZRN_Status st = ReceiveBody(data + i, length - i);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    if (m_phase == PHASE_DONE) m_complete = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ParseHead() {
    m_headIndex = 0;
    ZRN_Status st = m_receivingRequest ? ParseRequestLine() : ParseStatusLine();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ParseHeaderBlock();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ReadLineEnd();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (m_receivingRequest && m_version == ZRN_HTTP_VERSION_1_1 && FindHeader(ZRN_HTTP_HEADER_HOST, nullptr) != ZRN_STATUS_OK) {
        SetStatusCode(400);
        m_phase = PHASE_DONE;
        return ZRN_STATUS_OK;
    }
    return StartBody();
}

ZRN_Status ZRN_MessageHttp::StartBody() {
    if (!m_chunkedBody && m_contentLength == 0) {
        m_phase = PHASE_DONE;
        return ZRN_STATUS_OK;
    }
    ZRN_BufferRam* body = new (std::nothrow) ZRN_BufferRam;
    if (!body) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    m_body = body;
    if (m_chunkedBody) {
        m_contentLength = 0;
        m_chunked.Reset();
        m_phase = PHASE_CHUNKED;
    } else {
        // The announced size at once, so a large body is not copied as it grows.
        const ZRN_Status st = body->Resize(m_contentLength);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_phase = PHASE_BODY;
    }
    m_complete = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ReceiveBody(const uint8_t* data, uint32_t length) {
    if (m_phase == PHASE_BODY) {
        uint32_t held = 0;
        ZRN_Status st = m_body->GetReadableSize(held);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const uint32_t wanted = std::min(m_contentLength - std::min(held, m_contentLength), length);
        uint32_t n = wanted;
        if (n != 0) {
            st = m_body->Write(data, n);
            if (st != ZRN_STATUS_OK || n != wanted) {
                ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Body buffer took %u of %u bytes", n, wanted);
                return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_MALLOC_FAILED);
            }
        }
        if (held + n >= m_contentLength) m_phase = PHASE_DONE;  // bytes after the body are no part of it
    } else {
        uint32_t consumed = 0;
        bool done = false;
        const ZRN_Status st = m_chunked.Feed(data, length, *m_body, MAX_CONTENT_LENGTH, consumed, done);
        if (st != ZRN_STATUS_OK) {
            SetRequestFailure(m_chunked.IsTooLarge() ? 413 : 400);
            return ZRN_FAIL(st);
        }
        if (done) {
            m_contentLength = m_chunked.GetDecodedSize();
            m_phase = PHASE_DONE;
        }
    }
    if (m_phase == PHASE_DONE) {
        m_bodyStart = 0;
        m_bodyLength = 0;
        m_body->GetReadableSize(m_bodyLength);
    }
    return ZRN_STATUS_OK;
}

// The start lines.

ZRN_Status ZRN_MessageHttp::ParseStatusLine() {
    std::wstring version;
    ZRN_Status st = ReadToken(" \t\r\n", 32, version);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (version == L"HTTP/1.1") {
        m_version = ZRN_HTTP_VERSION_1_1;
    } else if (version == L"HTTP/1.0") {
        m_version = ZRN_HTTP_VERSION_1_0;
        m_close = true;  // an HTTP/1.0 server closes unless it says Keep-Alive
    } else {
        ZRN_LOG(ZRN_LOG_INFO, L"HTTP Unsupported version -- %S", version.c_str());
        m_version = ZRN_HTTP_VERSION_UNSUPPORTED;
        SetStatusCode(505);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    LogText() << version;
    if (!SkipBlanks()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);

    std::wstring codeText;
    st = ReadToken(" \t\r\n", 8, codeText);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    LogText() << L" " << codeText;
    const int32_t code = StatusNumber(codeText);
    SetStatusCode(code);
    if (!IsHttpStatusKnown(code)) {
        const int32_t codeClass = code / 100 * 100;
        ZRN_LOG(ZRN_LOG_DEV, L"HTTP Unknown status code %d; converting to status code class %d", static_cast<int>(code),
                static_cast<int>(codeClass));
        if (codeClass < 100 || codeClass > 500) {
            ZRN_LOG(ZRN_LOG_DEV, L"HTTP Invalid status code class %d", static_cast<int>(codeClass));
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        SetStatusCode(codeClass);
    }
    // The reason may be empty, and the blank before it missing.
    SkipBlanks();
    std::wstring reason;
    st = ReadToken("\r\n", 128, reason);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_reason = reason;
    LogText() << L" " << reason;
    st = ReadLineEnd();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ParseRequestLine() {
    std::wstring method;
    ZRN_Status st = ReadToken(" ", 32, method);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = SetMethodByName(method);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    LogText() << method;
    if (!SkipBlanks()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);

    std::wstring target;
    st = ReadToken(" \t\r\n", MAX_URL_LENGTH, target);
    if (st == ZRN_STATUS_OK) st = SetUrl(target);
    if (st != ZRN_STATUS_OK) {
        SetStatusCode(414);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    LogText() << L" " << LoggableTarget(target);
    if (!SkipBlanks()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);

    std::wstring version;
    st = ReadToken(" \t\r\n", 32, version);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (version == L"HTTP/1.1") {
        m_version = ZRN_HTTP_VERSION_1_1;
    } else if (version == L"HTTP/1.0") {
        m_version = ZRN_HTTP_VERSION_1_0;
        m_close = true;
    } else {
        ZRN_LOG(ZRN_LOG_INFO, L"HTTP Unsupported version -- %S", version.c_str());
        m_version = ZRN_HTTP_VERSION_UNSUPPORTED;
        SetStatusCode(505);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    st = ReadLineEnd();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Headers.

ZRN_Status ZRN_MessageHttp::ParseHeaderBlock() {
    SkipBlanks();
    while (!AtEmptyLine()) {
        const ZRN_Status st = ParseHeaderLine();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ParseHeaderLine() {
    std::wstring name;
    std::wstring value;
    ZRN_Status st = ReadHeaderName(name);
    if (st == ZRN_STATUS_OK) {
        SkipBlanks();
        if (m_headIndex < m_head.size() && m_head[m_headIndex] == ':') {
            ++m_headIndex;
            SkipBlanks();
            st = ReadHeaderValue(value);
        } else {
            st = ZRN_STATUS_OPERATION_FAILED;
        }
    }
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_DEV, L"HTTP Invalid Header  %S : %S", name.c_str(), LoggableValue(name, value).c_str());
        if (!value.empty()) explicit_bzero(value.data(), value.size() * sizeof(wchar_t));
        return ZRN_FAIL(st);
    }

    ZRN_MessageHeaderHttp header(GetHttpHeaderId(name), value);
    if (header.GetId() == ZRN_HTTP_HEADER_UNKNOWN) header.SetReceivedName(name);
    const int32_t id = header.GetId();
    if (id != ZRN_HTTP_HEADER_UNKNOWN && !(m_receivingRequest ? IsRequestHeaderId(id) : IsResponseHeaderId(id))) {
        ZRN_LOG(ZRN_LOG_DEV, m_receivingRequest ? L"HTTP Ignoring invalid request header %S"
                                               : L"HTTP Ignoring invalid response header %S",
                GetHttpHeaderName(id));
        return ZRN_STATUS_OK;
    }
    m_headers.push_back(std::move(header));
    st = ApplyHeader(m_headers.back());
    if (st != ZRN_STATUS_OK) {
        m_headers.pop_back();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ApplyHeader(ZRN_MessageHeaderHttp& header) {
    const std::wstring& value = header.GetValue();
    switch (header.GetId()) {
        case ZRN_HTTP_HEADER_CONNECTION:
            for (const std::wstring& item : ListItems(value)) {
                const int32_t connection = GetHttpConnectionId(item);
                if (m_version == ZRN_HTTP_VERSION_1_0 && connection == ZRN_HTTP_CONNECTION_KEEP_ALIVE) m_close = false;
                if (m_version == ZRN_HTTP_VERSION_1_1 && connection == ZRN_HTTP_CONNECTION_CLOSE) m_close = true;
            }
            return ZRN_STATUS_OK;
        case ZRN_HTTP_HEADER_COOKIE:
            if (m_receivingRequest) m_cookies.Parse(value);
            return ZRN_STATUS_OK;
        case ZRN_HTTP_HEADER_AUTHORIZATION:
            if (m_authorization.Parse(value) != ZRN_STATUS_OK) {
                SetRequestFailure(400);
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            return ZRN_STATUS_OK;
        case ZRN_HTTP_HEADER_HOST:
            if (m_host.Parse(value) != ZRN_STATUS_OK) {
                SetRequestFailure(400);
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            return ZRN_STATUS_OK;
        case ZRN_HTTP_HEADER_CONTENT_LENGTH:
            return ApplyContentLength(value);
        case ZRN_HTTP_HEADER_TRANSFER_ENCODING:
            return ApplyTransferEncoding(value);
        case ZRN_HTTP_HEADER_CONTENT_TYPE: {
            const ZRN_Status st = m_contentType.Parse(value);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (m_receivingRequest && m_contentType.GetId() == ZRN_MEDIA_TYPE_UNKNOWN) {
                SetRequestFailure(400);
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            return ZRN_STATUS_OK;
        }
        default:
            return ZRN_STATUS_OK;
    }
}

ZRN_Status ZRN_MessageHttp::ApplyContentLength(const std::wstring& value) {
    if (m_receivingRequest && m_method != ZRN_HTTP_METHOD_POST && m_method != ZRN_HTTP_METHOD_PUT) {
        SetRequestFailure(400);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    const std::wstring number = HttpTrim(value);
    if (number.empty()) {
        SetRequestFailure(400);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    uint64_t length = 0;
    for (wchar_t c : number) {
        if (c < L'0' || c > L'9') {
            SetRequestFailure(400);
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        if (length <= MAX_CONTENT_LENGTH) length = length * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (length > MAX_CONTENT_LENGTH) {
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Content-Length above %u bytes", MAX_CONTENT_LENGTH);
        SetRequestFailure(413);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // Two lengths that differ leave the end of the body unknown.
    if (m_contentLengthSeen && length != m_contentLength) {
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Content-Length given twice with different values");
        SetRequestFailure(400);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    m_contentLengthSeen = true;
    m_contentLength = static_cast<uint32_t>(length);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ApplyTransferEncoding(const std::wstring& value) {
    const std::vector<std::wstring> codings = ListItems(value);
    if (codings.size() == 1 && HttpEqualsNoCase(codings[0], L"chunked")) {
        m_chunkedBody = true;
        return ZRN_STATUS_OK;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Unsupported transfer coding '%S'", value.c_str());
    SetRequestFailure(501);
    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
}

// Primitives over the gathered head.

ZRN_Status ZRN_MessageHttp::ReadToken(const char* delimiters, uint32_t maximum, std::wstring& token) {
    token.clear();
    while (m_headIndex < m_head.size()) {
        const uint8_t b = static_cast<uint8_t>(m_head[m_headIndex]);
        if (b != 0 && strchr(delimiters, b)) return ZRN_STATUS_OK;
        if (b == 0 || b >= 0x80 || token.size() >= maximum) return ZRN_STATUS_OPERATION_FAILED;
        token += static_cast<wchar_t>(b);
        ++m_headIndex;
    }
    return ZRN_STATUS_OPERATION_FAILED;
}

ZRN_Status ZRN_MessageHttp::ReadHeaderName(std::wstring& name) {
    name.clear();
    while (m_headIndex < m_head.size()) {
        const uint8_t b = static_cast<uint8_t>(m_head[m_headIndex]);
        if (IsHeaderNameEnd(b)) break;
        if (name.size() >= MAX_HEADER_NAME_LENGTH) return ZRN_STATUS_OPERATION_FAILED;
        name += static_cast<wchar_t>(b);
        ++m_headIndex;
    }
    return name.empty() ? ZRN_STATUS_OPERATION_FAILED : ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ReadHeaderValue(std::wstring& value) {
    value.clear();
    for (;;) {
        while (m_headIndex < m_head.size()) {
            const uint8_t b = static_cast<uint8_t>(m_head[m_headIndex]);
            if (b == '\r' || b == '\n') break;
            if (b == 0) return ZRN_STATUS_OPERATION_FAILED;
            value += static_cast<wchar_t>(b);
            ++m_headIndex;
        }
        const ZRN_Status st = ReadLineEnd();
        if (st != ZRN_STATUS_OK) return st;
        // A line that begins with a blank continues the value (obsolete line folding).
        if (m_headIndex >= m_head.size() || !IsBlank(static_cast<uint8_t>(m_head[m_headIndex]))) break;
        SkipBlanks();
        if (AtEmptyLine()) return ZRN_STATUS_OPERATION_FAILED;
        value += L' ';
    }
    HttpTrimInPlace(value);
    return ZRN_STATUS_OK;
}

bool ZRN_MessageHttp::SkipBlanks() {
    bool skipped = false;
    while (m_headIndex < m_head.size() && IsBlank(static_cast<uint8_t>(m_head[m_headIndex]))) {
        ++m_headIndex;
        skipped = true;
    }
    return skipped;
}

ZRN_Status ZRN_MessageHttp::ReadLineEnd() {
    if (m_headIndex < m_head.size() && m_head[m_headIndex] == '\r') ++m_headIndex;
    if (m_headIndex < m_head.size() && m_head[m_headIndex] == '\n') {
        ++m_headIndex;
        return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OPERATION_FAILED;
}

bool ZRN_MessageHttp::AtEmptyLine() const {
    if (m_headIndex >= m_head.size()) return false;
    if (m_head[m_headIndex] == '\n') return true;
    return m_head[m_headIndex] == '\r' && m_headIndex + 1 < m_head.size() && m_head[m_headIndex + 1] == '\n';
}
