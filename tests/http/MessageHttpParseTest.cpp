/*
 * Checks how ZRN_MessageHttp parses requests and responses, with literal bytes in place of a
 * socket. Two case tables pair the bytes of a message with the outcome expected of it, and Feed
 * cuts the bytes into pieces and hands them to the parse the way reads would. The two directions
 * report trouble differently: a refused request still parses with ZRN_STATUS_OK and carries the
 * refusal as its status code, while a response that cannot be read makes the parse itself fail.
 * The remaining tests look at what a parsed message keeps, at a message that arrives over several
 * feeds, and at what the log shows of credentials.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include "HttpTestSupport.h"
#include "http/MessageHttp.h"
#include "support/LogCapture.h"

using namespace httptest;

namespace {

// Feeds the bytes to the parse in pieces of the given size (0: at once), as reads would bring
// them, until the message is complete or the parse fails.
ZRN_Status Feed(ZRN_MessageHttp& m, const std::string& bytes, size_t piece, bool request) {
    // Even "at once" is limited to one raw buffer per parse, so a longer message still arrives in
    // several pieces.
    if (piece == 0) piece = ZRN_MessagePhysical::BUFFER_SIZE;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        // The last piece is whatever is left: 13 bytes in pieces of 5 go in as 5, 5 and 3.
        const size_t n = std::min(piece, bytes.size() - at);
        m.SetRawBuffer(reinterpret_cast<const uint8_t*>(bytes.data() + at), static_cast<uint32_t>(n));
        const ZRN_Status st = request ? m.ParseRawReadBufferForARequest() : m.ParseRawReadBufferForAResponse();
        if (st != ZRN_STATUS_OK) return st;
        // The parse after a complete message starts a new one, so feeding the leftover bytes would
        // replace the message the caller wants to look at.
        if (m.IsComplete()) break;
    }
    // This is also reached when the bytes run out in the middle of a message, so callers check
    // IsComplete for themselves.
    return ZRN_STATUS_OK;
}

// There is no parse status here because each request is expected to parse with ZRN_STATUS_OK;
// statusCode is the code the parse leaves in the message for the answer. A piece of 0 means at
// once, as in Feed.
struct RequestCase {
    const char* name;
    std::string bytes;
    size_t piece;
    int32_t statusCode;
    bool close;
    std::string body;
};

// KeepsWhatTheRequestSaid takes the case "body in pieces" by its index, 10, so a case added or
// removed above it must be matched there.
std::vector<RequestCase> RequestCases() {
    // The slash counts as well: 1 + 2048 gives a target of 2049 characters.
    const std::string longTarget = "/" + std::string(2048, 'a');
    // A refused request leaves no body and does not ask for a close. "GET with a length" carries
    // "abc", yet its expected body is empty.
    return {
        {"no Host", "GET / HTTP/1.1\r\n\r\n", 0, 400, false, ""},
        {"GET with a length", "GET / HTTP/1.1\r\nHost: c\r\nContent-Length: 3\r\n\r\nabc", 0, 400, false, ""},
        {"length too large", "POST / HTTP/1.1\r\nHost: c\r\nContent-Length: 9000000\r\n\r\n", 0, 413, false, ""},
        {"target of 2049", "GET " + longTarget + " HTTP/1.1\r\nHost: c\r\n\r\n", 1000, 414, false, ""},
        {"HTTP/1.0 closes", "GET / HTTP/1.0\r\n\r\n", 0, 200, true, ""},
        {"Keep-Alive keeps", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 0, 200, false, ""},
        {"close closes", "GET / HTTP/1.1\r\nHost: c\r\nConnection: close\r\n\r\n", 0, 200, true, ""},
        {"HTTP/2.0", "GET / HTTP/2.0\r\nHost: c\r\n\r\n", 0, 505, false, ""},
        {"unknown method", "FETCH / HTTP/1.1\r\nHost: c\r\n\r\n", 0, 400, false, ""},
        {"lower-case method", "get / HTTP/1.1\r\nHost: c\r\n\r\n", 0, 400, false, ""},
        {"body in pieces",
         "POST /x?a=1 HTTP/1.1\r\nhost: cam:81\r\nCookie: a=1;  b=2\r\ncontent-type: text/plain\r\n"
         "Content-Length: 5\r\n\r\nhello",
         7, 200, false, "hello"},
        {"unknown media type", "POST / HTTP/1.1\r\nHost: c\r\nContent-Type: application/x-what\r\n\r\n", 0, 400, false, ""},
        {"other transfer coding", "POST / HTTP/1.1\r\nHost: c\r\nTransfer-Encoding: gzip\r\n\r\n", 0, 501, false, ""},
        {"chunked body", "POST / HTTP/1.1\r\nHost: c\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 5,
         200, false, "abcde"},
        {"Authorization without a scheme", "GET / HTTP/1.1\r\nHost: c\r\nAuthorization: x\r\n\r\n", 0, 400, false, ""},
        {"Host without a port", "GET / HTTP/1.1\r\nHost: c:http\r\n\r\n", 0, 400, false, ""},
        {"two lengths", "POST / HTTP/1.1\r\nHost: c\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", 0, 400, false, ""},
        {"head beyond 64 KiB", "GET / HTTP/1.1\r\nHost: c\r\nX-Big: " + std::string(70000, 'x') + "\r\n\r\n", 4096, 400,
         false, ""},
        {"malformed header", "GET / HTTP/1.1\r\nHost: c\r\nNo colon here\r\n\r\n", 0, 400, false, ""},
    };
}

}  // namespace

TEST(MessageHttpRequestParse, SetsTheAnswerStatusOfEachCase) {
    for (const RequestCase& c : RequestCases()) {
        SCOPED_TRACE(c.name);
        ZRN_MessageHttp m;
        EXPECT_EQ(Feed(m, c.bytes, c.piece, true), ZRN_STATUS_OK);
        // A refused request counts as complete too, which is what ends the feeding before the rest
        // of its bytes.
        EXPECT_TRUE(m.IsComplete());
        EXPECT_EQ(m.GetStatusCode(), c.statusCode);
        EXPECT_EQ(m.GetConnectionClose(), c.close);
        EXPECT_EQ(BodyText(m.GetBody()), c.body);
    }
}

TEST(MessageHttpRequestParse, KeepsWhatTheRequestSaid) {
    ZRN_MessageHttp m;
    // Pieces of 3 bytes split names, values and line ends across parses, and none of the values
    // below may suffer from it.
    ASSERT_EQ(Feed(m, RequestCases()[10].bytes, 3, true), ZRN_STATUS_OK);
    EXPECT_EQ(m.GetMethod(), ZRN_HTTP_METHOD_POST);
    EXPECT_EQ(m.GetUrl().GetText(), L"/x?a=1");
    EXPECT_EQ(m.GetHostHeader().GetHost(), L"cam");
    EXPECT_EQ(m.GetHostHeader().GetPort(), 81);
    // The request has two spaces after the semicolon; they must not become part of the name "b".
    ASSERT_EQ(m.GetCookies().GetCount(), 2u);
    EXPECT_EQ(m.GetCookies().Find(L"b")->second, L"2");
    EXPECT_EQ(m.GetContentType().GetId(), ZRN_MEDIA_TYPE_TEXT_PLAIN);
    // Names are kept by their ids and written as the table has them.
    ASSERT_EQ(m.GetHeaders().size(), 4u);
    EXPECT_EQ(m.GetHeaders()[0].GetName(), L"Host");
    // Headers keep the order of the request, so index 2 is its third line, sent as "content-type".
    // Cookie and Content-Type stay in this list although they are also available parsed.
    EXPECT_EQ(m.GetHeaders()[2].GetName(), L"Content-Type");
}

namespace {

// Here status is the result of the parse itself. The status code and the body are compared even
// when the parse is expected to fail.
struct ResponseCase {
    const char* name;
    std::string bytes;
    size_t piece;
    ZRN_Status status;
    int32_t statusCode;
    std::string body;
};

std::vector<ResponseCase> ResponseCases() {
    std::string big = "HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n";
    // The 26 letters do not divide the piece size of 1000 evenly (1000 = 38 * 26 + 12), so a lost
    // or repeated piece changes the text and not just its length.
    for (int i = 0; i < 10000; ++i) big += static_cast<char>('a' + i % 26);
    std::string bigBody = big.substr(big.size() - 10000);
    // Some sizes are chosen to hit a boundary. In the first case the head takes 39 bytes, so a
    // piece of 42 brings "012" and the next one brings "3456789XYZ", of which seven bytes belong
    // to the body. The chunk size 800001 is hexadecimal for 8388609, the same value the "length
    // 8388609" case announces in decimal. The chunked case adds 4 and A (10) to 14 bytes of body,
    // and "next" lies beyond the message.
    return {
        {"length over two reads, extra ignored", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789XYZ", 42,
         ZRN_STATUS_OK, 200, "0123456789"},
        {"no length ends at the empty line", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nmore bytes", 0, ZRN_STATUS_OK, 200, ""},
        {"lower-case length", "HTTP/1.1 200 OK\r\ncontent-length: 3\r\n\r\nabc", 0, ZRN_STATUS_OK, 200, "abc"},
        {"head a byte at a time", "\r\nHTTP/1.0 404 Not Found\r\nContent-Length: 2\r\n\r\nno", 1, ZRN_STATUS_OK, 404, "no"},
        {"body over many reads", big, 1000, ZRN_STATUS_OK, 200, bigBody},
        {"no reason", "HTTP/1.1 204\r\n\r\n", 0, ZRN_STATUS_OK, 204, ""},
        {"empty header before the length", "HTTP/1.1 200 OK\r\nX-Empty:\r\nContent-Length: 2\r\n\r\nok", 0, ZRN_STATUS_OK, 200,
         "ok"},
        {"folded header", "HTTP/1.1 200 OK\r\nX-Fold: a\r\n  b\r\nContent-Length: 1\r\n\r\n!", 0, ZRN_STATUS_OK, 200, "!"},
        {"299 becomes 200", "HTTP/1.1 299 Custom\r\n\r\n", 0, ZRN_STATUS_OK, 200, ""},
        {"600", "HTTP/1.1 600 Beyond\r\n\r\n", 0, ZRN_STATUS_COM_MESSAGE_BAD, 600, ""},
        {"code that is no number", "HTTP/1.1 2x0 OK\r\n\r\n", 0, ZRN_STATUS_COM_MESSAGE_BAD, 0, ""},
        {"HTTP/2.0", "HTTP/2.0 200 OK\r\n\r\n", 0, ZRN_STATUS_OPERATION_FAILED, 505, ""},
        {"length 8388609", "HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\n", 0, ZRN_STATUS_OPERATION_FAILED, 200, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", 0, ZRN_STATUS_OPERATION_FAILED, 200, ""},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4;x=y\r\nabcd\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\nnext", 3,
         ZRN_STATUS_OK, 200, "abcd0123456789"},
        {"chunk size no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 0,
         ZRN_STATUS_OPERATION_FAILED, 200, ""},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", 0,
         ZRN_STATUS_OPERATION_FAILED, 200, ""},
        {"chunks beyond the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n800001\r\n", 0,
         ZRN_STATUS_OPERATION_FAILED, 200, ""},
        {"chunk size line too long", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(2000, 'e'), 0,
         ZRN_STATUS_OPERATION_FAILED, 200, ""},
        {"other coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 0, ZRN_STATUS_OPERATION_FAILED, 200,
         ""},
        {"head beyond 64 KiB", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(66000, 'x') + "\r\n\r\n", 4096,
         ZRN_STATUS_OPERATION_FAILED, 200, ""},
        {"space in a header name", "HTTP/1.1 200 OK\r\nBad Name: x\r\n\r\n", 0, ZRN_STATUS_OPERATION_FAILED, 200, ""},
    };
}

}  // namespace

TEST(MessageHttpResponseParse, ParsesEachCase) {
    for (const ResponseCase& c : ResponseCases()) {
        SCOPED_TRACE(c.name);
        ZRN_MessageHttp m;
        EXPECT_EQ(Feed(m, c.bytes, c.piece, false), c.status);
        EXPECT_TRUE(m.IsComplete());
        // After a failure the code tells how far the parse came: 200 when a header or the body
        // failed, 0 when the code was no number. For HTTP/2.0 it is 505, although the line itself
        // says 200.
        EXPECT_EQ(m.GetStatusCode(), c.statusCode);
        // A failed answer keeps no partial body: "chunk without its line end" has delivered "ab"
        // before the fault shows, and still expects an empty text.
        EXPECT_EQ(BodyText(m.GetBody()), c.body);
        // Where an answer that could not be read ends on its connection is unknown: the connection
        // is of no further use.
        if (c.status != ZRN_STATUS_OK) {
            EXPECT_TRUE(m.GetConnectionClose());
        }
    }
}

TEST(MessageHttpResponseParse, WaitsForTheRestOfAHeadOrBody) {
    ZRN_MessageHttp m;
    // The cut falls inside a header name, so the parse has to hold the unfinished line until the
    // next feed.
    ASSERT_EQ(Feed(m, "HTTP/1.1 200 OK\r\nContent-Le", 0, false), ZRN_STATUS_OK);
    EXPECT_FALSE(m.IsComplete());
    ASSERT_EQ(Feed(m, "ngth: 10\r\n\r\n0123", 0, false), ZRN_STATUS_OK);
    EXPECT_FALSE(m.IsComplete());
    // The length is known as soon as the head has ended, with only 4 of the 10 bytes of the body
    // there.
    EXPECT_EQ(m.GetContentLength(), 10u);
    ASSERT_EQ(Feed(m, "456789", 0, false), ZRN_STATUS_OK);
    EXPECT_TRUE(m.IsComplete());
    EXPECT_EQ(BodyText(m.GetBody()), "0123456789");
    // The next parse is a new message.
    ASSERT_EQ(Feed(m, "HTTP/1.1 404 Not Found\r\n\r\n", 0, false), ZRN_STATUS_OK);
    EXPECT_EQ(m.GetStatusCode(), 404);
    // The body of the earlier message is gone, and an answer without a body has a null pointer,
    // not an empty buffer.
    EXPECT_EQ(m.GetBody(), nullptr);
}

TEST(MessageHttpResponseParse, LogsConversionsAndDroppedHeadersWithoutCredentials) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    ZRN_MessageHttp m;
    ASSERT_EQ(Feed(m, "HTTP/1.1 299 Custom\r\nAuthorization: Digest secret-value\r\nContent-Length: 2\r\n\r\nok", 0, false),
              ZRN_STATUS_OK);
    // Only the code is converted; the reason stays as the peer sent it.
    EXPECT_EQ(m.GetReason(), L"Custom");
    EXPECT_EQ(log.Count(L"HTTP Unknown status code 299; converting to status code class 200"), 1u);
    EXPECT_EQ(log.Count(L"HTTP Ignoring invalid response header Authorization"), 1u);
    EXPECT_EQ(m.FindHeader(ZRN_HTTP_HEADER_AUTHORIZATION, nullptr), ZRN_STATUS_OPERATION_FAILED);

    ZRN_MessageHttp bad;
    // Without a colon there is no telling name from value, so the log entry expected below shows
    // nothing after the name.
    EXPECT_EQ(Feed(bad, "HTTP/1.1 200 OK\r\nAuthorization Digest secret-value\r\n\r\n", 0, false),
              ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(log.Count(L"HTTP Invalid Header  Authorization : "), 1u);
    EXPECT_EQ(log.Count(L"HTTP Error parsing response"), 1u);
    // A credential line that does not parse is logged by its scheme only.
    std::string withZero = "GET / HTTP/1.1\r\nHost: c\r\nAuthorization: Digest secret";
    // A zero byte within a literal would end the std::string built from it, so it is appended as a
    // character.
    withZero += '\0';
    withZero += "\r\n\r\n";
    ZRN_MessageHttp request;
    EXPECT_EQ(Feed(request, withZero, 0, true), ZRN_STATUS_OK);
    EXPECT_EQ(request.GetStatusCode(), 400);
    EXPECT_EQ(log.Count(L"HTTP Invalid Header  Authorization : Digest"), 1u);
    // The log is not cleared in this test, so this covers the lines written for all three
    // messages.
    EXPECT_EQ(log.Count(L"secret"), 0u);
}
