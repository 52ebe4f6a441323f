/*
 * Holds one HTTP request or response with its headers, its body and the state of receiving it, and
 * masks credentials in dumps. Create takes an object from the pool or allocates one, ReturnToPool
 * gives it back, and Reset restores the starting values for the next use. The setters fill the
 * message, and GenerateRawSendBuffer then picks the request or response generator by message id.
 * MaskDumpBytes works on a copy of the bytes and remembers between calls how far into a received
 * head it has come.
 */
#include "http/MessageHttp.h"
#include <string.h>
#include <algorithm>
#include <charconv>
#include <mutex>
#include <new>
#include <utility>
#include "comm/MessageFactory.h"
#include "comm/ObjectPool.h"
#include "core/Buffer.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

ZRN_ObjectPool<ZRN_MessageHttp>& Pool() {
    // Built at the first call, so the pool does not depend on the order in which static objects of
    // other source files are constructed.
    static ZRN_ObjectPool<ZRN_MessageHttp> pool(L"MsgHttp");
    return pool;
}

uint8_t LowerByte(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b - 'A' + 'a') : b; }

// True when the bytes at the position begin with the name (ASCII letters without regard to case).
bool StartsWithNoCase(const uint8_t* data, uint32_t length, uint32_t position, const char* name) {
    // Only the data is lowered, so the name must be given in lower case. Data that ends before the
    // name does is no match.
    for (uint32_t i = 0; name[i]; ++i) {
        if (position + i >= length || LowerByte(data[position + i]) != static_cast<uint8_t>(name[i])) return false;
    }
    return true;
}

// Replaces the credentials of every Authorization and Proxy-Authorization line between from and
// to by '*': what follows the scheme, up to the line end. A piece that begins inside a line is
// taken as beginning a line, so a credential line is never missed for lack of its start.
void MaskCredentialLines(std::vector<uint8_t>& bytes, uint32_t from, uint32_t to) {
    uint8_t* data = bytes.data();
    uint32_t position = from;
    while (position < to) {
        uint32_t name = 0;
        if (StartsWithNoCase(data, to, position, "authorization"))
            name = 13;
        else if (StartsWithNoCase(data, to, position, "proxy-authorization"))
            name = 19;
        // Without a matching name p stays at the start of the line, and the search below goes on
        // to the next one.
        uint32_t p = position + name;
        if (name != 0) {
            while (p < to && (data[p] == ' ' || data[p] == '\t')) ++p;
            // The colon requirement keeps longer names apart: "authorization-info" has a "-" here
            // and is left as it is.
            if (p < to && data[p] == ':') {
                ++p;
                while (p < to && (data[p] == ' ' || data[p] == '\t')) ++p;
                while (p < to && data[p] != ' ' && data[p] != '\t' && data[p] != '\r' && data[p] != '\n') ++p;  // scheme
                // White space and length are kept: "Basic abc" becomes "Basic ***".
                for (; p < to && data[p] != '\r' && data[p] != '\n'; ++p)
                    if (data[p] != ' ' && data[p] != '\t') data[p] = '*';
            }
        }
        // The next line; a body's bytes are mostly passed over here, so the search is memchr's.
        const void* end = p < to ? memchr(data + p, '\n', to - p) : nullptr;
        position = end ? static_cast<uint32_t>(static_cast<const uint8_t*>(end) - data) + 1 : to;
    }
}

}  // namespace

ZRN_MessageHttp::ZRN_MessageHttp() {
    SetTextProtocol(true);
    SetDumpForm(ZRN_DUMP_MASKED);
}

ZRN_MessageHttp::~ZRN_MessageHttp() {
    delete m_body;
    m_body = nullptr;
    // A plain memset on memory about to be freed may be optimized away; explicit_bzero is not. The
    // head can hold an Authorization line.
    if (!m_head.empty()) explicit_bzero(m_head.data(), m_head.size());
}

ZRN_Status ZRN_MessageHttp::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    // The message id is not used, because the same class serves requests and responses.
    ZRN_MessageHttp* message = Pool().Get();
    if (!message) message = new (std::nothrow) ZRN_MessageHttp;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    // The registration runs once even when several threads call at the same time; every later call
    // returns the stored result, a failure included.
    std::call_once(once, [] {
        const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Create(
            ZRN_MessageFactoryRow::ZRN_DIRECT, ZRN_MESSID_HTTP_REQUEST, ZRN_MESSID_HTTP_RESPONSE, &ZRN_MessageHttp::Create);
        result = ZRN_MessageFactory::Register(&row, 1);
    });
    return result;
}

ZRN_Status ZRN_MessageHttp::Reset() {
    // When the base class fails to reset, the fields of this class stay as they were.
    const ZRN_Status st = ZRN_MessagePhysical::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ClearRawBuffer();  // an idle object keeps no bytes (they may have held credentials)
    SetTextProtocol(true);
    SetDumpForm(ZRN_DUMP_MASKED);
    m_version = ZRN_HTTP_VERSION_1_1;
    m_statusCode = 200;
    m_reason.clear();
    m_method = ZRN_HTTP_METHOD_NONE;
    m_url.Clear();
    m_headers.clear();
    delete m_body;
    m_body = nullptr;
    m_contentLength = 0;
    m_contentType.Clear();
    m_cookies.Clear();
    m_host.Reset();
    m_authorization.Reset();
    m_close = false;
    m_complete = true;
    m_sensitive = false;
    m_receivingRequest = false;
    m_phase = PHASE_DONE;
    // The bytes are wiped before clear(), which only sets the size to 0 and leaves the contents in
    // the vector's memory.
    if (!m_head.empty()) explicit_bzero(m_head.data(), m_head.size());
    m_head.clear();
    m_headIndex = 0;
    m_headLineStart = 0;
    m_contentLengthSeen = false;
    m_chunkedBody = false;
    m_chunked.Reset();
    m_readArea.reset();
    m_readAreaCount = 0;
    m_bodyStart = 0;
    m_bodyLength = 0;
    m_bodySent = 0;
    m_rawHeadLength = 0;
    m_dumpSeenStart = false;
    m_dumpLineEmpty = true;
    m_dumpPastHead = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ReturnToPool() {
    ReleaseChildren();
    ZRN_MessageHttp* self = this;
    return Pool().Return(self);
}

ZRN_Status ZRN_MessageHttp::ScanRawReadBufferForNextMessage(uint8_t*, uint32_t&, uint32_t& bytesNeeded,
                                                            uint32_t& frameLength) {
    bytesNeeded = 0;
    frameLength = 0;
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

ZRN_Status ZRN_MessageHttp::GenerateRawSendBuffer() {
    switch (GetMessageId()) {
        case ZRN_MESSID_HTTP_REQUEST:
            return GenerateRequest();
        case ZRN_MESSID_HTTP_RESPONSE:
            return GenerateResponse();
        default:
            // Any other id has nothing to send: the raw buffer is emptied and the call still
            // succeeds.
            ClearRawBuffer();
            m_rawHeadLength = 0;
            return ZRN_STATUS_OK;
    }
}

// Setters and accessors.

ZRN_Status ZRN_MessageHttp::SetMethod(int32_t method) {
    if (method == ZRN_HTTP_METHOD_NONE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_method = method;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::SetMethodByName(const std::wstring& name) {
    // The result is stored before it is tested, so an unknown name leaves the message without a
    // method, whereas SetMethod keeps the old one on a refusal.
    m_method = GetHttpMethodId(name);
    if (m_method == ZRN_HTTP_METHOD_NONE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::SetUrl(const std::wstring& text) {
    // Tested before anything is stored, so a URL that is too long leaves the previous one in
    // place.
    if (text.size() > MAX_URL_LENGTH) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_url.SetText(text);
    return ZRN_STATUS_OK;
}

void ZRN_MessageHttp::SetStatusCode(int32_t code) {
    m_statusCode = code;
    // The table's reason replaces whatever text was there before.
    m_reason = GetHttpReason(code);
}

ZRN_Status ZRN_MessageHttp::SetHeader(int32_t id, const std::wstring& value, bool replace) {
    // Replacing changes the first header of that id only; further ones with the same id stay. When
    // there is none, the header is appended as without replace.
    if (replace) {
        for (ZRN_MessageHeaderHttp& header : m_headers) {
            if (header.GetId() == id) {
                header.SetValue(value);
                return ZRN_STATUS_OK;
            }
        }
    }
    m_headers.emplace_back(id, value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::SetHeaderNumber(int32_t id, int64_t value, bool replace) {
    // The decimal digits without a detour through the wide formatter.
    char digits[24];
    // An int64_t needs at most 20 characters with its sign, so the 24 suffice and the error code
    // need not be tested.
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), value);
    return SetHeader(id, std::wstring(digits, written.ptr), replace);
}

ZRN_Status ZRN_MessageHttp::FindHeader(int32_t id, std::wstring* value) const {
    for (const ZRN_MessageHeaderHttp& header : m_headers) {
        if (header.GetId() == id) {
            if (value) *value = header.GetValue();
            return ZRN_STATUS_OK;
        }
    }
    // Returned without ZRN_FAIL, as a lookup may well find nothing; SetBody relies on this answer.
    // The value is left untouched.
    return ZRN_STATUS_OPERATION_FAILED;
}

ZRN_Status ZRN_MessageHttp::SetBody(ZRN_Buffer* buffer, const ZRN_InternetMediaType& contentType) {
    // The message owns the buffer from here on, even when a later step fails. The comparison lets
    // the current body be set again without being deleted first.
    if (buffer != m_body) delete m_body;
    m_body = buffer;
    m_contentType = contentType;
    m_bodyStart = 0;
    m_bodyLength = 0;
    m_bodySent = 0;
    if (m_body) {
        // Where the body starts, so that a resend sends it whole; a buffer that cannot tell
        // is sent from wherever it stands.
        int32_t position = 0;
        if (m_body->SeekRead(1, position) == ZRN_STATUS_OK && position >= 0) m_bodyStart = static_cast<uint32_t>(position);
        uint32_t size = 0;
        const ZRN_Status st = m_body->GetReadableSize(size);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_bodyLength = size;
    }
    // Also written without a body, as 0, and replaces the length of an earlier body.
    SetHeaderNumber(ZRN_HTTP_HEADER_CONTENT_LENGTH, m_bodyLength, true);
    // A Content-Type header that is already there is kept. The type is written only when there is
    // none, so a type without an id fails only in that case.
    if (FindHeader(ZRN_HTTP_HEADER_CONTENT_TYPE, nullptr) != ZRN_STATUS_OK) {
        std::wstring text;
        const ZRN_Status st = m_contentType.Write(text);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        SetHeader(ZRN_HTTP_HEADER_CONTENT_TYPE, text, false);
    }
    return ZRN_STATUS_OK;
}

std::wstring ZRN_MessageHttp::HostOf(const ZRN_Url& url) {
    std::wstring authority;
    url.GetParts(nullptr, &authority, nullptr, nullptr, nullptr);
    return HostOfAuthority(std::move(authority));
}

std::wstring ZRN_MessageHttp::HostOfAuthority(std::wstring authority) {
    // Searching from the end removes user information that itself holds an "@":
    // "user:p@ss@host:80" becomes "host:80".
    const size_t at = authority.rfind(L'@');
    if (at != std::wstring::npos) authority.erase(0, at + 1);
    return authority;
}

std::wstring ZRN_MessageHttp::RequestTarget(const ZRN_Url& url) {
    std::wstring authority;
    return RequestTarget(url, authority);
}

std::wstring ZRN_MessageHttp::RequestTarget(const ZRN_Url& url, std::wstring& authority) {
    std::wstring_view text = url.GetText();
    // The fragment is cut off; without "#" find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find(L'#'));
    // The URL's own components when they are those of its text, else those of a parse.
    std::wstring parsed[3];
    const std::wstring* scheme = &parsed[0];
    const std::wstring* path = &parsed[1];
    const std::wstring* query = &parsed[2];
    if (url.HasComponentsOfText()) {
        scheme = &url.GetComponent(ZRN_Url::ZRN_URL_PART_SCHEME);
        authority = url.GetComponent(ZRN_Url::ZRN_URL_PART_AUTHORITY);
        path = &url.GetComponent(ZRN_Url::ZRN_URL_PART_PATH);
        query = &url.GetComponent(ZRN_Url::ZRN_URL_PART_QUERY);
    } else if (url.GetParts(&parsed[0], &authority, &parsed[1], &parsed[2], nullptr) != ZRN_STATUS_OK) {
        authority.clear();
        // Not a URL the parser takes: the text as it stands, never with user information.
        return text.find(L'@') == std::wstring_view::npos ? std::wstring(text) : std::wstring();
    }
    std::wstring target;
    target.reserve(path->size() + 1 + query->size());
    target = *path;
    if (!query->empty()) target.append(1, L'?').append(*query);
    // The parts must cover the text: a URL the parser read only in part is not sent cut short.
    if (!text.empty() && text.back() == L'?') text.remove_suffix(1);
    if (text.size() < target.size() || text.compare(text.size() - target.size(), target.size(), target) != 0)
        return std::wstring();
    if (scheme->empty() && authority.empty() && target.empty()) return std::wstring(text);
    return target.empty() ? std::wstring(L"/") : target;
}

void ZRN_MessageHttp::MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const {
    if (!data) {
        // Without data the copy still gets the full length, filled with zeros.
        masked.assign(length, 0);
        return;
    }
    masked.assign(data, data + length);
    const uint8_t* raw = GetRawBuffer();
    // The address tells the direction: a pointer into the raw buffer is output of this message,
    // any other is taken as received bytes.
    const bool sent = data >= raw && data < raw + BUFFER_SIZE;
    if (sent) {
        // A piece of what this message wrote: its head is known.
        const uint32_t offset = static_cast<uint32_t>(data - raw);
        // With a head of 300 bytes, a piece of 150 bytes at offset 200 has 100 head bytes and 50
        // body bytes. The test before the subtraction avoids an unsigned wrap for pieces wholly
        // past the head.
        const uint32_t head = m_rawHeadLength > offset ? std::min(m_rawHeadLength - offset, length) : 0;
        MaskCredentialLines(masked, 0, head);
        if (m_sensitive)
            for (uint32_t i = head; i < length; ++i) masked[i] = '*';
        return;
    }
    // Bytes received for this request, in the order they came: the head ends at its empty line.
    MaskCredentialLines(masked, 0, length);
    // The tracking below runs only for a sensitive message, so the flag must be set before the
    // first received piece is dumped; otherwise the place in the head is not known.
    if (!m_sensitive) return;
    for (uint32_t i = 0; i < length; ++i) {
        if (m_dumpPastHead) {
            masked[i] = '*';
            continue;
        }
        const uint8_t b = data[i];
        if (b == '\n') {
            // An empty line ends the head only after some other byte has been seen, so blank lines
            // before the start line do not count. The flags are members because the line ends may
            // be split between two pieces.
            if (m_dumpSeenStart && m_dumpLineEmpty) m_dumpPastHead = true;
            m_dumpLineEmpty = true;
        } else if (b != '\r') {
            m_dumpSeenStart = true;
            m_dumpLineEmpty = false;
        }
    }
}
