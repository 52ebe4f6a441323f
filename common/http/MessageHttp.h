#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "comm/MessagePhysical.h"
#include "comm/Url.h"
#include "http/CookieList.h"
#include "http/HttpAuthorizationHeader.h"
#include "http/HttpChunkedDecoder.h"
#include "http/HttpHostHeader.h"
#include "http/InternetMediaType.h"
#include "http/MessageHeaderHttp.h"
#include "http/MessageHttpTypes.h"

class ZRN_Buffer;

// One HTTP/1.0 or HTTP/1.1 message on a TCP link: the codec writes a request (id 0x9001) or a
// response (id 0x9002) into the raw send buffer and parses a received response or request out of
// the raw receive buffer. Objects come from the pool "MsgHttp".
//
// Receiving. Each parse call takes the bytes of one read. The head (start line and headers) is
// gathered over as many reads as it takes, up to its empty line (at most 64 KiB); the body
// follows by Content-Length, or decoded from the chunked transfer coding (any other transfer
// coding fails with 105); a message with neither ends at its empty line. Bodies are capped at
// 8388608 bytes. IsComplete is false until the whole message is in. A received request never
// fails the parse: its defect is the status code of the answer (400, 413, 414, 505). Once the
// head of a response is in, the link reads the rest of its body without the frame buffer
// (GetReadArea): a body of known length straight into its buffer, a chunked one in 64 KiB pieces.
//
// Sending. The head must fit into the 4096-byte raw buffer; the body follows in as many buffers
// as it needs: while IsComplete is false after a buffer, GenerateRawSendBuffer gives the next one
// (the transport asks for them until the message is complete). A derived codec that builds its
// body in its own GenerateRawSendBuffer does so only while IsComplete is true (a new message) and
// always ends with GenerateRequest, which then continues the body. The request target is the
// URL's path and query; the URL's user information never goes out, nor into the log.
//
// The codec writes no credentials and checks none: a received Authorization header is parsed
// (scheme and digest parameters) and nothing more. Dumps of the message's bytes show the value
// of an Authorization header by its scheme only, and a message marked sensitive shows its head
// and the length of its body only.
class ZRN_MessageHttp : public ZRN_MessagePhysical {
public:
    enum : ZRN_eMessageId {
        ZRN_MESSID_HTTP_REQUEST = 0x9001,
        ZRN_MESSID_HTTP_RESPONSE = 0x9002,
    };
    enum : int32_t {
        ZRN_HTTP_VERSION_UNSUPPORTED = -1,
        ZRN_HTTP_VERSION_1_0 = 0,
        ZRN_HTTP_VERSION_1_1 = 1,
    };
    static constexpr uint32_t MAX_URL_LENGTH = 2048;
    static constexpr uint32_t MAX_CONTENT_LENGTH = 0x800000;
    static constexpr uint32_t MAX_HEAD_LENGTH = 65536;
    static constexpr uint32_t MAX_HEADER_NAME_LENGTH = 64;
    static constexpr uint32_t READ_AREA_SIZE = 65536;

    using HeaderList = std::deque<ZRN_MessageHeaderHttp>;

    ZRN_MessageHttp();
    ~ZRN_MessageHttp() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Puts the codec into the message factory for the ids 0x9001 and 0x9002. Once per process;
    // later calls do nothing.
    static ZRN_Status RegisterFactoryRows();

    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;
    // HTTP has no frame length: the transport hands every byte it holds to the parse (202).
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    // Id 0x9001 writes a request, 0x9002 a response; any other id leaves the buffer empty.
    ZRN_Status GenerateRawSendBuffer() override;
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // Always 0: the outcome is the status code.
    ZRN_Status ParseRawReadBufferForARequest() override;
    bool IsResponseComplete() override { return m_complete; }
    // While the body of a response comes in: the rest of a body of known length in its buffer, or
    // READ_AREA_SIZE bytes of the message's own for a chunked body.
    bool GetReadArea(uint8_t*& area, uint32_t& room) override;
    // Through ParseRawReadBufferForAResponse (and so the overrides of derived codecs).
    ZRN_Status ParseReadArea(uint32_t count) override;
    void MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const override;

    // The head of a request (when IsComplete is true) and the next part of its body.
    virtual ZRN_Status GenerateRequest();
    virtual ZRN_Status GenerateResponse();
    // True when the connection is to be closed after this message: its peer said so (or an
    // HTTP/1.0 peer did not say Keep-Alive), or the received response could not be read.
    virtual bool GetConnectionClose() const { return m_close; }
    bool IsCloseAfterResponse() const override { return m_close; }
    bool IsResyncOnBadMessage() const override { return false; }
    // An answer is the next one on its connection: nothing in it names its request.
    bool IsAnswerPairedByOrder() const override { return true; }
    // False while a received message or a message being sent is only partly done.
    bool IsComplete() const { return m_complete; }

    // A method id of the method table; -1 answers 200.
    ZRN_Status SetMethod(int32_t method);
    // Looks the name up character for character; not found stores -1 and answers 200.
    ZRN_Status SetMethodByName(const std::wstring& name);
    int32_t GetMethod() const { return m_method; }
    // A text of up to 2048 characters; longer answers 200 and leaves the URL.
    ZRN_Status SetUrl(const std::wstring& text);
    ZRN_Url& GetUrl() { return m_url; }
    const ZRN_Url& GetUrl() const { return m_url; }
    // The status code and its reason from the status table (a code without a row: empty
    // reason). Named apart from ZRN_Message::SetStatus, which sets the message's outcome.
    void SetStatusCode(int32_t code);
    int32_t GetStatusCode() const { return m_statusCode; }
    const std::wstring& GetReason() const { return m_reason; }
    void SetReason(const std::wstring& reason) { m_reason = reason; }
    int32_t GetVersion() const { return m_version; }
    void SetVersion(int32_t version) { m_version = version; }

    // With replace, the value of the first header of the id is replaced (or a header appended);
    // without, a header is always appended.
    ZRN_Status SetHeader(int32_t id, const std::wstring& value, bool replace);
    ZRN_Status SetHeaderNumber(int32_t id, int64_t value, bool replace);
    // The value of the first header of the id; 105 when there is none.
    ZRN_Status FindHeader(int32_t id, std::wstring* value) const;
    const HeaderList& GetHeaders() const { return m_headers; }

    // Takes ownership of the buffer (the old body is deleted), copies the type, sets
    // Content-Length to the buffer's readable size and, when there is no Content-Type header,
    // adds one with the type. The buffer's read position at this call is where the body starts,
    // also for a resend. A type that cannot be written is returned (the body is kept).
    ZRN_Status SetBody(ZRN_Buffer* buffer, const ZRN_InternetMediaType& contentType);
    ZRN_Buffer* GetBody() const { return m_body; }
    uint32_t GetContentLength() const { return m_contentLength; }

    const ZRN_InternetMediaType& GetContentType() const { return m_contentType; }
    const ZRN_CookieList& GetCookies() const { return m_cookies; }
    const ZRN_HttpHostHeader& GetHostHeader() const { return m_host; }
    const ZRN_HttpAuthorizationHeader& GetAuthorizationHeader() const { return m_authorization; }

    // A sensitive message's dumps show its head and the length of its body only.
    void SetSensitive(bool sensitive) { m_sensitive = sensitive; }
    bool IsSensitive() const { return m_sensitive; }

    // The request target that goes out for a URL: path and query (the path "/" when empty);
    // a URL without scheme and authority as it stands, without its fragment. Empty when the
    // URL's parts do not cover its text (a text the URL parser read only in part).
    static std::wstring RequestTarget(const ZRN_Url& url);
    // The URL's authority without user information.
    static std::wstring HostOf(const ZRN_Url& url);
    // Both of one parse of the URL: the request target, and in authority the URL's authority as
    // GetParts gives it (empty when it cannot be parsed).
    static std::wstring RequestTarget(const ZRN_Url& url, std::wstring& authority);
    // An authority without its user information.
    static std::wstring HostOfAuthority(std::wstring authority);

protected:
    // Receiving.
    void BeginReceive(bool request);
    ZRN_Status ReceiveBytes(const uint8_t* data, uint32_t length);
    ZRN_Status ParseHead();
    ZRN_Status ParseRequestLine();
    ZRN_Status ParseStatusLine();
    ZRN_Status ParseHeaderBlock();
    ZRN_Status ParseHeaderLine();
    // The header as stored and its value as received (trimmed).
    ZRN_Status ApplyHeader(ZRN_MessageHeaderHttp& header, std::string_view value);
    ZRN_Status ApplyContentLength(std::string_view value);
    ZRN_Status ApplyTransferEncoding(const ZRN_MessageHeaderHttp& header, std::string_view value);
    ZRN_Status StartBody();
    ZRN_Status ReceiveBody(const uint8_t* data, uint32_t length);
    // The bytes that the link read into the read area.
    ZRN_Status ReceiveReadArea(uint32_t count);
    // The end of a body that has all its bytes.
    void EndBody();
    // Primitives over the gathered head (105 at its end). What they read are views of the head's
    // bytes; on failure, of the bytes read up to it.
    ZRN_Status ReadToken(const char* delimiters, uint32_t maximum, std::string_view& token);
    ZRN_Status ReadHeaderName(std::string_view& name);
    // A value over more than one line is joined in folded, which the value then views.
    ZRN_Status ReadHeaderValue(std::string_view& value, std::string& folded);
    // Skips spaces and tabs; true when there were any.
    bool SkipBlanks();
    ZRN_Status ReadLineEnd();
    bool AtEmptyLine() const;
    // Sets the request's answer status unless a parse step set one already.
    void SetRequestFailure(int32_t code);
    void DropBody();

    // Sending.
    ZRN_Status WriteHead(std::wstring_view startLine);
    ZRN_Status WriteBodyPart();
    ZRN_Status WriteText(std::wstring_view text);

    int32_t m_version = ZRN_HTTP_VERSION_1_1;
    int32_t m_statusCode = 200;
    std::wstring m_reason;
    int32_t m_method = ZRN_HTTP_METHOD_NONE;
    ZRN_Url m_url;
    HeaderList m_headers;
    ZRN_Buffer* m_body = nullptr;
    uint32_t m_contentLength = 0;
    ZRN_InternetMediaType m_contentType;
    ZRN_CookieList m_cookies;
    ZRN_HttpHostHeader m_host;
    ZRN_HttpAuthorizationHeader m_authorization;
    bool m_close = false;
    bool m_complete = true;
    bool m_sensitive = false;

private:
    enum : int32_t {
        PHASE_HEAD = 0,
        PHASE_BODY = 1,
        PHASE_CHUNKED = 2,
        PHASE_DONE = 3,
    };
    // The receiving side.
    bool m_receivingRequest = false;
    int32_t m_phase = PHASE_DONE;
    std::string m_head;
    size_t m_headIndex = 0;
    size_t m_headLineStart = 0;
    bool m_contentLengthSeen = false;
    bool m_chunkedBody = false;
    ZRN_HttpChunkedDecoder m_chunked;
    // The read area of a chunked body (made when first needed, freed by Reset), and the bytes read
    // into the read area that the parse under way takes (0: it takes the frame buffer).
    std::unique_ptr<uint8_t[]> m_readArea;
    uint32_t m_readAreaCount = 0;
    // The sending side: where the body starts in its buffer, how long it is, what went out.
    uint32_t m_bodyStart = 0;
    uint32_t m_bodyLength = 0;
    uint32_t m_bodySent = 0;
    // How many bytes at the front of the raw buffer are head (0 for a buffer of body only).
    uint32_t m_rawHeadLength = 0;
    // Where the dumps of received bytes stand: past the head of the answer, or not.
    mutable bool m_dumpSeenStart = false;
    mutable bool m_dumpLineEmpty = true;
    mutable bool m_dumpPastHead = false;
};
