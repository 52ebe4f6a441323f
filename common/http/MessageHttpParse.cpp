/*
 * Turns the bytes of one or more reads into a received response or request. A parse call starts a
 * new message when the last one is complete; ReceiveBytes then gathers the head up to its empty
 * line, ParseHead reads the start line and the headers, and StartBody picks how the body comes in:
 * by length, chunked or not at all. m_phase and m_headIndex carry the position, and m_complete
 * tells the caller whether more bytes are needed. Steps report failure by status, and the two
 * entry points turn it into a dropped body and a finished message: a response returns the error, a
 * request keeps it as its status code.
 */
#include <string.h>
#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "http/MessageHttp.h"

ZRN_SOURCE_FILE();

namespace {

bool IsBlank(uint8_t b) { return b == ' ' || b == '\t'; }

// The bytes that end a header name: controls, DEL and the separators.
constexpr std::array<bool, 256> kHeaderNameEnd = [] {
    // Bytes from 0x80 up stay false, so they count as part of a name.
    std::array<bool, 256> ends{};
    for (int b = 0; b < 0x20; ++b) ends[b] = true;
    ends[0x7F] = true;
    // The colon is among the separators, so a name stops right before it and ParseHeaderLine can
    // check for it.
    for (const char* p = "()<>@,;:\\\"/[]?={} \t"; *p; ++p) ends[static_cast<uint8_t>(*p)] = true;
    return ends;
}();

// The longest tokens of a status line, and the most the log text shows of it.
constexpr uint32_t kVersionLength = 32;
constexpr uint32_t kCodeLength = 8;
constexpr uint32_t kReasonLength = 128;
constexpr size_t kStatusLineShown = kVersionLength + 1 + kCodeLength + 1 + kReasonLength;

// Compared without regard to case, because the name may be spelled as the peer sent it.
bool IsCredentialHeader(const std::wstring& name) {
    return HttpEqualsNoCase(name, L"Authorization") || HttpEqualsNoCase(name, L"Proxy-Authorization");
}

// What a log line may show of a header value: a credential by its scheme only.
std::wstring LoggableValue(const std::wstring& name, const std::wstring& value) {
    // A value such as "Digest username=x" is logged as "Digest"; trimming first keeps a leading
    // blank from making the scheme empty.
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

// Calls item for each item of a comma-separated header value, trimmed; empty items are passed over.
template <typename Item>
void ForEachListItem(std::string_view value, Item item) {
    // The value "a,, b" gives the items "a" and "b"; an empty value gives no call. The last item
    // has no comma after it, so substr takes the whole rest before the loop ends.
    for (;;) {
        const size_t comma = value.find(',');
        const std::string_view trimmed = HttpTrim(value.substr(0, comma));
        if (!trimmed.empty()) item(trimmed);
        if (comma == std::string_view::npos) return;
        value.remove_prefix(comma + 1);
    }
}

// A status code token: all digits, else 0 (no number).
int32_t StatusNumber(std::string_view token) {
    // The caller's token holds at most kCodeLength (8) characters, so the largest number is
    // 99999999 and fits into 32 bits.
    if (token.empty()) return 0;
    int32_t value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The protocol version of a start line; false for one this codec does not speak.
bool VersionOf(std::string_view token, int32_t& version) {
    // The match is exact, case included. On failure the version is still written, as unsupported,
    // and GenerateResponse relies on that value to answer in HTTP/1.1.
    if (token == "HTTP/1.1") {
        version = ZRN_MessageHttp::ZRN_HTTP_VERSION_1_1;
        return true;
    }
    if (token == "HTTP/1.0") {
        version = ZRN_MessageHttp::ZRN_HTTP_VERSION_1_0;
        return true;
    }
    version = ZRN_MessageHttp::ZRN_HTTP_VERSION_UNSUPPORTED;
    return false;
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
    // Method and URL are kept for a response: they belong to the request that this same object
    // sent.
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
    // Wiped before clear(), which only sets the length to 0 and would leave the old bytes in the
    // storage.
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
    // The phase and the flag go together: with m_complete false, the next parse call continues
    // this message instead of starting over.
    m_phase = PHASE_HEAD;
    m_complete = false;
}

void ZRN_MessageHttp::DropBody() {
    // A message that failed has no body: part of one would pass for the whole.
    delete m_body;
    // Set to null so that a later delete, here or in BeginReceive, does not free the buffer twice.
    m_body = nullptr;
    m_bodyLength = 0;
}

void ZRN_MessageHttp::SetRequestFailure(int32_t code) {
    // The first defect found wins: a 413 set deep in the parse is not overwritten by a later 400.
    // For a response nothing is set, since its code is the one received.
    if (m_receivingRequest && m_statusCode == 200) SetStatusCode(code);
}

ZRN_Status ZRN_MessageHttp::ParseRawReadBufferForAResponse() {
    // The count is taken and set back to 0 in one step, so that the next call reads the frame
    // buffer unless ParseReadArea announces area bytes again.
    const uint32_t areaCount = std::exchange(m_readAreaCount, 0);
    if (m_complete) BeginReceive(false);
    const ZRN_Status st = areaCount != 0 ? ReceiveReadArea(areaCount) : ReceiveBytes(GetRawBuffer(), GetByteCount());
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Error parsing response");
        DropBody();
        m_phase = PHASE_DONE;
        m_complete = true;
        // Where the answer ends on its connection is unknown (the rest of a chunk, a body of an
        // unknown length): whatever follows would be read as the next request's answer. The
        // connection is closed before anything more goes out on it.
        m_close = true;
        // The request reached the peer, which answered: it may have been carried out.
        SetFailureReason(
            L"The camera's answer could not be read (it is not HTTP as this program reads it, or it is larger than "
            L"8 MiB), so whether the camera carried out the request is not known; check the camera, then try again.");
        return st;
    }
    return ZRN_STATUS_OK;
}

bool ZRN_MessageHttp::GetReadArea(uint8_t*& area, uint32_t& room) {
    area = nullptr;
    room = 0;
    // Before the head is in there is no body buffer, so the first bytes of a response come through
    // the frame buffer. Requests take that way to their end.
    if (m_receivingRequest || m_complete || !m_body) return false;
    if (m_phase == PHASE_BODY) {
        // The body's buffer has the announced size (StartBody): its room is what is still to come.
        auto* body = dynamic_cast<ZRN_BufferRam*>(m_body);
        if (body) area = body->GetWriteArea(room);
    } else if (m_phase == PHASE_CHUNKED) {
        // The area is kept for later pieces and later messages. When the allocation fails, area
        // stays null and the method returns false.
        if (!m_readArea) m_readArea.reset(new (std::nothrow) uint8_t[READ_AREA_SIZE]);
        area = m_readArea.get();
        room = area ? READ_AREA_SIZE : 0;
    }
    return area != nullptr && room > 0;
}

ZRN_Status ZRN_MessageHttp::ParseReadArea(uint32_t count) {
    uint8_t* area = nullptr;
    uint32_t room = 0;
    // GetReadArea is asked again to check that the area is still on offer and that the count fits;
    // for an unchanged state it gives the same area and room as before the read. A count of 0 is
    // refused because m_readAreaCount uses 0 for "take the frame buffer".
    if (count == 0 || !GetReadArea(area, room) || count > room) {
        ZRN_LOG(ZRN_LOG_ERROR, L"HTTP %u bytes read into a read area of %u", count, room);
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    m_readAreaCount = count;
    return ParseRawReadBufferForAResponse();
}

ZRN_Status ZRN_MessageHttp::ReceiveReadArea(uint32_t count) {
    // Chunked bytes still carry their chunk framing, so they go through the decoder like bytes
    // from the frame buffer.
    if (m_phase == PHASE_CHUNKED) return ReceiveBody(m_readArea.get(), count);
    // The bytes are in the body's buffer already, after those it held.
    auto* body = dynamic_cast<ZRN_BufferRam*>(m_body);
    // The link wrote behind the buffer's back; only the commit makes these bytes part of its
    // readable size, which is compared with the announced length below.
    const ZRN_Status st = body ? body->CommitWrite(count) : ZRN_STATUS_INVALID_CALL;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t held = 0;
    body->GetReadableSize(held);
    // With 1000 bytes announced and 600 held, a commit of 400 ends the body; a commit of 300
    // leaves m_complete false, and the next read area has room for 100.
    if (held >= m_contentLength) EndBody();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ParseRawReadBufferForARequest() {
    if (m_complete) BeginReceive(true);
    const ZRN_Status st = ReceiveBytes(GetRawBuffer(), GetByteCount());
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        // A step that knew the defect has set its own code, such as 414 or 505, and it stays. The
        // rest, an unknown method for instance, becomes 400.
        if (m_statusCode == 200) {
            ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Error parsing request");
            SetStatusCode(400);
        }
        DropBody();
        m_phase = PHASE_DONE;
        // A failed request counts as complete too, so the next parse call begins a new message.
        m_complete = true;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ReceiveBytes(const uint8_t* data, uint32_t length) {
    uint32_t i = 0;
    if (m_phase == PHASE_HEAD) {
        bool headEnded = false;
        while (i < length && !headEnded) {
            // True only before the first byte of the head is stored, so an empty line later on is
            // not skipped but ends the head.
            if (m_head.empty()) {
                while (i < length && (data[i] == '\r' || data[i] == '\n')) ++i;  // line breaks before the start line
                if (i == length) break;
            }
            // The bytes up to and with the next line feed (or all there are) join the head at once.
            const void* feed = memchr(data + i, '\n', length - i);
            const uint32_t end = feed ? static_cast<uint32_t>(static_cast<const uint8_t*>(feed) - data) + 1 : length;
            const size_t n = end - i;
            // Checked before the bytes are added, so the gathered head never grows past the limit,
            // also when it arrives in many small reads.
            if (m_head.size() + n > MAX_HEAD_LENGTH) {
                ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Message head longer than %u bytes", MAX_HEAD_LENGTH);
                SetRequestFailure(400);
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            if (m_head.size() + n > m_head.capacity()) {
                // Grown by hand, so the old bytes (a credential among them) are wiped, not left behind.
                size_t capacity = std::max<size_t>(m_head.capacity(), 1024);
                while (capacity < m_head.size() + n) capacity *= 2;
                std::string grown;
                grown.reserve(capacity);
                grown.append(m_head);
                explicit_bzero(m_head.data(), m_head.size());
                m_head.swap(grown);
            }
            m_head.append(reinterpret_cast<const char*>(data + i), n);
            i = end;
            if (!feed) break;
            // The line this byte ends: empty (but for a carriage return) ends the head.
            const size_t line = m_head.size() - 1 - m_headLineStart;
            // m_headLineStart lasts from read to read, so a line split between two reads is
            // measured whole. If one read ends with the carriage return of the empty line and the
            // next begins with its line feed, line is 1, the byte there is the carriage return,
            // and the head ends.
            if (line == 0 || (line == 1 && m_head[m_headLineStart] == '\r')) headEnded = true;
            m_headLineStart = m_head.size();
        }
        if (!headEnded) return ZRN_STATUS_OK;  // the rest of the head comes with the next bytes
        ZRN_Status st = ParseHead();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    if (m_phase == PHASE_BODY || m_phase == PHASE_CHUNKED) {
        // The read that ends the head may already hold the start of the body: i stands at the
        // first byte after the empty line. The length passed may be 0.
        const ZRN_Status st = ReceiveBody(data + i, length - i);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    // Needed for a message that ends with its head, where EndBody is not called.
    if (m_phase == PHASE_DONE) m_complete = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ParseHead() {
    m_headIndex = 0;
    // The start line has to come first: the header steps depend on its results, the version for
    // Connection and the method for Content-Length.
    ZRN_Status st = m_receivingRequest ? ParseRequestLine() : ParseStatusLine();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ParseHeaderBlock();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // ParseHeaderBlock stops in front of the empty line without taking it; it is taken here.
    st = ReadLineEnd();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An HTTP/1.1 request without a Host header is answered with 400. OK is returned all the same:
    // the phase is done, so ReceiveBytes completes the message without looking at a body.
    if (m_receivingRequest && m_version == ZRN_HTTP_VERSION_1_1 && FindHeader(ZRN_HTTP_HEADER_HOST, nullptr) != ZRN_STATUS_OK) {
        SetStatusCode(400);
        m_phase = PHASE_DONE;
        return ZRN_STATUS_OK;
    }
    return StartBody();
}

ZRN_Status ZRN_MessageHttp::StartBody() {
    // "Content-Length: 0" is treated like no length at all: m_body stays null.
    if (!m_chunkedBody && m_contentLength == 0) {
        m_phase = PHASE_DONE;
        return ZRN_STATUS_OK;
    }
    ZRN_BufferRam* body = new (std::nothrow) ZRN_BufferRam;
    if (!body) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Stored before Resize can fail, so that DropBody frees the buffer on the error path.
    m_body = body;
    if (m_chunkedBody) {
        // The chunked coding takes precedence over a Content-Length in the same head. The length
        // is set again from the decoded size when the last chunk is in.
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
        // Takes no more than is still missing: with 100 bytes announced, 70 held and 50 arriving,
        // wanted is 30 and the other 20 are left. The inner min keeps the unsigned subtraction
        // from wrapping should the buffer hold more than announced.
        const uint32_t wanted = std::min(m_contentLength - std::min(held, m_contentLength), length);
        uint32_t n = wanted;
        if (n != 0) {
            st = m_body->Write(data, n);
            // Write hands back in n how many bytes it took; fewer than wanted is a failure, since
            // the missing ones would leave a gap in the body.
            if (st != ZRN_STATUS_OK || n != wanted) {
                ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Body buffer took %u of %u bytes", n, wanted);
                return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_MALLOC_FAILED);
            }
        }
        if (held + n >= m_contentLength) m_phase = PHASE_DONE;  // bytes after the body are no part of it
    } else {
        uint32_t consumed = 0;
        bool done = false;
        // The decoder is a member and keeps its place between calls, because a chunk or its size
        // line may be split over two reads.
        const ZRN_Status st = m_chunked.Feed(data, length, *m_body, MAX_CONTENT_LENGTH, consumed, done);
        if (st != ZRN_STATUS_OK) {
            // Too large a body and broken framing both fail here; only the decoder can tell them
            // apart, so the code is chosen now, before the caller falls back to 400.
            SetRequestFailure(m_chunked.IsTooLarge() ? 413 : 400);
            return ZRN_FAIL(st);
        }
        if (done) {
            m_contentLength = m_chunked.GetDecodedSize();
            m_phase = PHASE_DONE;
        }
    }
    if (m_phase == PHASE_DONE) EndBody();
    return ZRN_STATUS_OK;
}

// Call only while m_body exists. Besides ending the message it sets the start and length that
// WriteHead and WriteBodyPart use for a body.
void ZRN_MessageHttp::EndBody() {
    m_phase = PHASE_DONE;
    m_complete = true;
    m_bodyStart = 0;
    m_bodyLength = 0;
    m_body->GetReadableSize(m_bodyLength);
}

// The start lines.

ZRN_Status ZRN_MessageHttp::ParseStatusLine() {
    // What the log text shows of the line, put there however the parse ends.
    wchar_t shownText[kStatusLineShown];
    size_t shown = 0;
    // No bounds check is needed: ReadToken limits the three parts to 32, 8 and 128 characters, and
    // with the two blanks between them they just fill the 170 places.
    const auto show = [&shownText, &shown](std::string_view part) {
        for (char c : part) shownText[shown++] = static_cast<wchar_t>(static_cast<uint8_t>(c));
    };
    const auto showAndReturn = [this, &shownText, &shown](ZRN_Status st) {
        LogText() << std::wstring_view(shownText, shown);
        return st;
    };
    std::string_view version;
    ZRN_Status st = ReadToken(" \t\r\n", kVersionLength, version);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!VersionOf(version, m_version)) {
        ZRN_LOG(ZRN_LOG_INFO, L"HTTP Unsupported version -- %S", HttpWiden(version).c_str());
        SetStatusCode(505);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    if (m_version == ZRN_HTTP_VERSION_1_0) m_close = true;  // an HTTP/1.0 server closes unless it says Keep-Alive
    show(version);
    // A line that ends right after the version fails here, as there is no blank before a code.
    if (!SkipBlanks()) return showAndReturn(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));

    std::string_view codeText;
    st = ReadToken(" \t\r\n", kCodeLength, codeText);
    if (st != ZRN_STATUS_OK) return showAndReturn(ZRN_FAIL(st));
    show(" ");
    show(codeText);
    const int32_t code = StatusNumber(codeText);
    SetStatusCode(code);
    if (!IsHttpStatusKnown(code)) {
        // A code without a table row falls back to the first of its class: were 471 not in the
        // table, it would become 400. A token that is not a number gives 0, and 600 gives class
        // 600; both lie outside 100 to 500 and fail the message.
        const int32_t codeClass = code / 100 * 100;
        ZRN_LOG(ZRN_LOG_DEV, L"HTTP Unknown status code %d; converting to status code class %d", static_cast<int>(code),
                static_cast<int>(codeClass));
        if (codeClass < 100 || codeClass > 500) {
            ZRN_LOG(ZRN_LOG_DEV, L"HTTP Invalid status code class %d", static_cast<int>(codeClass));
            return showAndReturn(ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
        }
        SetStatusCode(codeClass);
    }
    // The reason may be empty, and the blank before it missing.
    SkipBlanks();
    std::string_view reason;
    st = ReadToken("\r\n", kReasonLength, reason);
    if (st != ZRN_STATUS_OK) return showAndReturn(ZRN_FAIL(st));
    // SetStatusCode put the table's reason here; the received one replaces it, even when it is
    // empty. Copying character by character is enough because ReadToken stops at bytes from 0x80
    // up.
    m_reason.assign(reason.begin(), reason.end());
    show(" ");
    show(reason);
    st = ReadLineEnd();
    if (st != ZRN_STATUS_OK) return showAndReturn(ZRN_FAIL(st));
    return showAndReturn(ZRN_STATUS_OK);
}

ZRN_Status ZRN_MessageHttp::ParseRequestLine() {
    std::string_view methodBytes;
    // Only a space ends the method; a name that is not in the method table then fails in
    // SetMethodByName and is answered with 400.
    ZRN_Status st = ReadToken(" ", 32, methodBytes);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const std::wstring method = HttpWiden(methodBytes);
    st = SetMethodByName(method);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    LogText() << method;
    if (!SkipBlanks()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);

    std::string_view targetBytes;
    st = ReadToken(" \t\r\n", MAX_URL_LENGTH, targetBytes);
    const std::wstring target = HttpWiden(targetBytes);
    if (st == ZRN_STATUS_OK) st = SetUrl(target);
    if (st != ZRN_STATUS_OK) {
        // Covers a target that is too long as well as one that holds a byte ReadToken refuses or
        // that SetUrl rejects.
        SetStatusCode(414);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    LogText() << L" " << LoggableTarget(target);
    if (!SkipBlanks()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);

    std::string_view version;
    st = ReadToken(" \t\r\n", kVersionLength, version);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!VersionOf(version, m_version)) {
        ZRN_LOG(ZRN_LOG_INFO, L"HTTP Unsupported version -- %S", HttpWiden(version).c_str());
        SetStatusCode(505);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // Set before the headers are read, so that a "Connection: Keep-Alive" among them can clear it
    // again in ApplyHeader.
    if (m_version == ZRN_HTTP_VERSION_1_0) m_close = true;
    // The line must end right after the version; even a trailing blank fails the request.
    st = ReadLineEnd();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Headers.

ZRN_Status ZRN_MessageHttp::ParseHeaderBlock() {
    SkipBlanks();
    // Each pass takes one whole header or fails. If the head ran out, AtEmptyLine would be false,
    // but the empty name would then fail ParseHeaderLine, so the loop cannot spin.
    while (!AtEmptyLine()) {
        const ZRN_Status st = ParseHeaderLine();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ParseHeaderLine() {
    std::string_view name;
    std::string_view value;
    std::string folded;  // a value over more than one line, its lines joined
    ZRN_Status st = ReadHeaderName(name);
    if (st == ZRN_STATUS_OK) {
        SkipBlanks();
        if (m_headIndex < m_head.size() && m_head[m_headIndex] == ':') {
            ++m_headIndex;
            SkipBlanks();
            st = ReadHeaderValue(value, folded);
        } else {
            st = ZRN_STATUS_OPERATION_FAILED;
        }
    }
    if (st != ZRN_STATUS_OK) {
        const std::wstring shownName = HttpWiden(name);
        std::wstring shownValue = HttpWiden(value);
        ZRN_LOG(ZRN_LOG_DEV, L"HTTP Invalid Header  %S : %S", shownName.c_str(),
                LoggableValue(shownName, shownValue).c_str());
        // The value may be a credential, and these copies lie outside m_head, so the wipe in
        // BeginReceive does not reach them.
        if (!shownValue.empty()) explicit_bzero(shownValue.data(), shownValue.size() * sizeof(wchar_t));
        if (!folded.empty()) explicit_bzero(folded.data(), folded.size());
        return ZRN_FAIL(st);
    }

    const int32_t id = GetHttpHeaderId(name);
    // A known header that does not belong to this kind of message is neither stored nor applied,
    // and the parse goes on. Unknown headers are kept.
    if (id != ZRN_HTTP_HEADER_UNKNOWN && !(m_receivingRequest ? IsRequestHeaderId(id) : IsResponseHeaderId(id))) {
        ZRN_LOG(ZRN_LOG_DEV, m_receivingRequest ? L"HTTP Ignoring invalid request header %S"
                                               : L"HTTP Ignoring invalid response header %S",
                GetHttpHeaderName(id));
        if (!folded.empty()) explicit_bzero(folded.data(), folded.size());
        return ZRN_STATUS_OK;
    }
    ZRN_MessageHeaderHttp& header = m_headers.emplace_back(id, HttpWiden(value));
    // The table has no name for this id, so WriteHead needs the received one to write the header.
    if (id == ZRN_HTTP_HEADER_UNKNOWN) header.SetReceivedName(HttpWiden(name));
    st = ApplyHeader(header, value);
    // Only after ApplyHeader, because value may be a view of folded.
    if (!folded.empty()) explicit_bzero(folded.data(), folded.size());
    if (st != ZRN_STATUS_OK) {
        // The header was stored first because ApplyHeader works on the stored one; one that fails
        // must not stay in the list.
        m_headers.pop_back();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ApplyHeader(ZRN_MessageHeaderHttp& header, std::string_view value) {
    switch (header.GetId()) {
        case ZRN_HTTP_HEADER_CONNECTION:
            ForEachListItem(value, [this](std::string_view item) {
                const int32_t connection = GetHttpConnectionId(item);
                // Only the word that changes the version's default counts: the start line left
                // m_close true for HTTP/1.0 and false for HTTP/1.1.
                if (m_version == ZRN_HTTP_VERSION_1_0 && connection == ZRN_HTTP_CONNECTION_KEEP_ALIVE) m_close = false;
                if (m_version == ZRN_HTTP_VERSION_1_1 && connection == ZRN_HTTP_CONNECTION_CLOSE) m_close = true;
            });
            return ZRN_STATUS_OK;
        case ZRN_HTTP_HEADER_COOKIE:
            if (m_receivingRequest) m_cookies.Parse(header.GetValue());
            return ZRN_STATUS_OK;
        case ZRN_HTTP_HEADER_AUTHORIZATION:
            if (m_authorization.Parse(header.GetValue()) != ZRN_STATUS_OK) {
                SetRequestFailure(400);
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            return ZRN_STATUS_OK;
        case ZRN_HTTP_HEADER_HOST:
            if (m_host.Parse(header.GetValue()) != ZRN_STATUS_OK) {
                SetRequestFailure(400);
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            return ZRN_STATUS_OK;
        case ZRN_HTTP_HEADER_CONTENT_LENGTH:
            return ApplyContentLength(value);
        case ZRN_HTTP_HEADER_TRANSFER_ENCODING:
            return ApplyTransferEncoding(header, value);
        case ZRN_HTTP_HEADER_CONTENT_TYPE: {
            const ZRN_Status st = m_contentType.Parse(header.GetValue());
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // A request in a media type that is not known is refused; a response keeps such a type
            // and is still delivered.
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

ZRN_Status ZRN_MessageHttp::ApplyContentLength(std::string_view value) {
    // A request may carry a length only with POST or PUT; otherwise even a length of 0 is answered
    // with 400.
    if (m_receivingRequest && m_method != ZRN_HTTP_METHOD_POST && m_method != ZRN_HTTP_METHOD_PUT) {
        SetRequestFailure(400);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    const std::string_view number = HttpTrim(value);
    if (number.empty()) {
        SetRequestFailure(400);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    uint64_t length = 0;
    for (char c : number) {
        if (c < '0' || c > '9') {
            SetRequestFailure(400);
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        // Stops growing once above the limit, so a very long number cannot overflow: the value
        // reaches at most 8388608 * 10 + 9. The remaining characters are still checked to be
        // digits.
        if (length <= MAX_CONTENT_LENGTH) length = length * 10 + static_cast<uint64_t>(c - '0');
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
    // The flag tells "not given yet" from a given 0. Without it the first length would be compared
    // with the initial 0 and refused; a repeat of the same value is accepted.
    m_contentLengthSeen = true;
    m_contentLength = static_cast<uint32_t>(length);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageHttp::ApplyTransferEncoding(const ZRN_MessageHeaderHttp& header, std::string_view value) {
    size_t codings = 0;
    bool chunked = false;
    ForEachListItem(value, [&codings, &chunked](std::string_view coding) {
        // True only while the first item is the sole one: "gzip, chunked" and "chunked, chunked"
        // both count 2 and end as false, and an empty value counts 0. All three are refused below.
        chunked = ++codings == 1 && HttpEqualsNoCase(coding, L"chunked");
    });
    if (codings == 1 && chunked) {
        m_chunkedBody = true;
        return ZRN_STATUS_OK;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"HTTP Unsupported transfer coding '%S'", header.GetValue().c_str());
    SetRequestFailure(501);
    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
}

// Primitives over the gathered head.

ZRN_Status ZRN_MessageHttp::ReadToken(const char* delimiters, uint32_t maximum, std::string_view& token) {
    bool ends[256] = {};
    for (const char* d = delimiters; *d; ++d) ends[static_cast<uint8_t>(*d)] = true;
    const char* head = m_head.data();
    const size_t start = m_headIndex;
    size_t i = start;
    ZRN_Status st = ZRN_STATUS_OPERATION_FAILED;
    for (; i < m_head.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(head[i]);
        if (ends[b]) {
            st = ZRN_STATUS_OK;
            break;
        }
        // The delimiter is tested first, so with a maximum of 8 a token of 8 characters passes
        // when a delimiter follows, and a ninth character fails.
        if (b == 0 || b >= 0x80 || i - start >= maximum) break;
    }
    // The index stops on the delimiter, which the caller has to take. An empty token is a success
    // here, so callers judge it themselves.
    m_headIndex = i;
    token = std::string_view(head + start, i - start);
    return st;
}

ZRN_Status ZRN_MessageHttp::ReadHeaderName(std::string_view& name) {
    const char* head = m_head.data();
    const size_t start = m_headIndex;
    size_t i = start;
    ZRN_Status st = ZRN_STATUS_OK;
    for (; i < m_head.size() && !kHeaderNameEnd[static_cast<uint8_t>(head[i])]; ++i) {
        // Reached only for a byte that belongs to the name: 64 characters pass, the 65th fails.
        if (i - start >= MAX_HEADER_NAME_LENGTH) {
            st = ZRN_STATUS_OPERATION_FAILED;
            break;
        }
    }
    m_headIndex = i;
    name = std::string_view(head + start, i - start);
    // An empty name fails as well, which covers a line that starts with a colon and the end of the
    // head.
    return name.empty() ? ZRN_STATUS_OPERATION_FAILED : st;
}

ZRN_Status ZRN_MessageHttp::ReadHeaderValue(std::string_view& value, std::string& folded) {
    bool folding = false;
    for (;;) {
        const char* head = m_head.data();
        const size_t start = m_headIndex;
        size_t i = start;
        while (i < m_head.size() && head[i] != '\r' && head[i] != '\n' && head[i] != 0) ++i;
        m_headIndex = i;
        // A null byte stops the value and fails the header; value then views what came before it,
        // for the log line.
        ZRN_Status st = i < m_head.size() && head[i] == 0 ? ZRN_STATUS_OPERATION_FAILED : ZRN_STATUS_OK;
        value = std::string_view(head + start, i - start);
        if (folding) {
            folded.append(value);
            // Set again after each append, which may have moved the string's storage and left the
            // old view dangling.
            value = folded;
        }
        if (st == ZRN_STATUS_OK) st = ReadLineEnd();
        if (st != ZRN_STATUS_OK) return st;
        // A line that begins with a blank continues the value (obsolete line folding).
        if (m_headIndex >= m_head.size() || !IsBlank(static_cast<uint8_t>(m_head[m_headIndex]))) break;
        SkipBlanks();
        // A continuation line of blanks only is refused.
        if (AtEmptyLine()) return ZRN_STATUS_OPERATION_FAILED;
        // Copied only at the first fold; later value already is a view of folded. A value "a"
        // continued by a line "  b" becomes "a b": the line break and the blanks after it turn
        // into one space.
        if (!folding) folded.assign(value);
        folding = true;
        folded += ' ';
    }
    value = HttpTrim(value);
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
    // The carriage return is optional, so a bare line feed ends a line, as it does in
    // ReceiveBytes. A carriage return without a line feed fails, with the index already past it.
    if (m_headIndex < m_head.size() && m_head[m_headIndex] == '\r') ++m_headIndex;
    if (m_headIndex < m_head.size() && m_head[m_headIndex] == '\n') {
        ++m_headIndex;
        return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OPERATION_FAILED;
}

bool ZRN_MessageHttp::AtEmptyLine() const {
    // Only looks and does not move the index, so the line end is still there for ParseHead to
    // take. The end of the head is not an empty line.
    if (m_headIndex >= m_head.size()) return false;
    if (m_head[m_headIndex] == '\n') return true;
    return m_head[m_headIndex] == '\r' && m_headIndex + 1 < m_head.size() && m_head[m_headIndex + 1] == '\n';
}
