#include <gtest/gtest.h>
#include <poll.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include "HttpTestSupport.h"
#include "comm/TransportCallback.h"
#include "core/BufferRam.h"
#include "http/InternetMediaType.h"
#include "platform/rtsp/MD5.h"
#include "support/LogCapture.h"
#include "support/LoopbackConnections.h"

using namespace httptest;

namespace {

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

ZRN_BufferRam* BufferOf(const std::string& bytes) {
    auto* buffer = new ZRN_BufferRam;
    uint32_t n = static_cast<uint32_t>(bytes.size());
    buffer->Write(bytes.data(), n);
    return buffer;
}

ZRN_InternetMediaType MediaType(int32_t id, const wchar_t* charset = nullptr) {
    ZRN_InternetMediaType type;
    type.SetType(id);
    if (charset) type.AddParameter(L"charset", charset);
    return type;
}

// A request that the codec writes, sent on a plain connection, and the answer read back into a
// response of the codec until it is complete or fails: the codec over a socket without the
// transport's frame handling.
ZRN_Status ExchangeOnSocket(int port, const std::wstring& path, ZRN_MessageHttp& response) {
    ZRN_MessageHttp request;
    request.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST);
    request.SetMethod(ZRN_HTTP_METHOD_GET);
    request.SetUrl(L"http://127.0.0.1:" + std::to_wstring(port) + path);
    if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK) return ZRN_STATUS_INTERNAL_ERROR;
    const std::string bytes(reinterpret_cast<const char*>(request.GetRawBuffer()), request.GetByteCount());
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ZRN_Status st = ZRN_STATUS_TIME_OUT;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
        for (;;) {
            struct pollfd p {s, POLLIN, 0};
            if (poll(&p, 1, 10000) != 1) break;
            const ssize_t n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            response.SetRawBuffer(buffer, static_cast<uint32_t>(n));
            st = response.ParseRawReadBufferForAResponse();
            if (st != ZRN_STATUS_OK || response.IsComplete()) break;
            st = ZRN_STATUS_TIME_OUT;
        }
    }
    close(s);
    return st;
}

class MessageHttpLighttpdPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new Lighttpd;
        ASSERT_TRUE(s_server->Start("admin:Camera:" + MD5::hex("admin:Camera:s3cret") + "\n"));
        s_bigFile = RandomBytes(300000, 7);
        s_server->AddFile("big.bin", s_bigFile);
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    static Lighttpd* s_server;
    static std::string s_bigFile;
};
Lighttpd* MessageHttpLighttpdPeer::s_server = nullptr;
std::string MessageHttpLighttpdPeer::s_bigFile;

}  // namespace

TEST_F(MessageHttpLighttpdPeer, GetAndPostReceiveTheFileWithItsLength) {
    HttpLink link(s_server->Port());
    for (int32_t method : {ZRN_HTTP_METHOD_GET, ZRN_HTTP_METHOD_POST}) {
        SCOPED_TRACE(method);
        ZRN_MessageHttp* request = link.NewRequest(method, s_server->Url("/index.txt"));
        ASSERT_NE(request, nullptr);
        if (method == ZRN_HTTP_METHOD_POST) {
            ASSERT_EQ(request->SetBody(BufferOf("x=1"), MediaType(ZRN_MEDIA_TYPE_TEXT_PLAIN)), ZRN_STATUS_OK);
        }
        const Answer a = link.Exchange(request);
        ASSERT_EQ(a.status, ZRN_STATUS_OK);
        EXPECT_EQ(a.statusCode, 200);
        EXPECT_EQ(a.reason, L"OK");
        EXPECT_EQ(a.Header(L"Content-Length"), L"5");
        EXPECT_EQ(a.Header(L"Content-Type"), L"text/plain");
        EXPECT_EQ(a.body, "hello");
    }
}

TEST_F(MessageHttpLighttpdPeer, NotFoundAndTheDigestChallengeParse) {
    HttpLink link(s_server->Port());
    Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, s_server->Url("/nothere")));
    ASSERT_EQ(a.status, ZRN_STATUS_OK);
    EXPECT_EQ(a.statusCode, 404);
    EXPECT_EQ(a.body.size(), std::stoul(Narrow(a.Header(L"Content-Length"))));

    // The protected path without credentials (the codec writes none) answers with a challenge.
    a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, s_server->Url("/config.xml")));
    ASSERT_EQ(a.status, ZRN_STATUS_OK);
    EXPECT_EQ(a.statusCode, 401);
    const std::wstring challenge = a.Header(L"WWW-Authenticate");
    EXPECT_EQ(challenge.rfind(L"Digest ", 0), 0u) << Narrow(challenge);
    ZRN_HttpAuthorizationHeader parsed;
    ASSERT_EQ(parsed.Parse(challenge), ZRN_STATUS_OK);
    EXPECT_EQ(parsed.GetParameter(ZRN_AUTH_PARAMETER_REALM), L"Camera");
    EXPECT_EQ(parsed.GetParameter(ZRN_AUTH_PARAMETER_QOP), L"auth");
    EXPECT_FALSE(parsed.GetParameter(ZRN_AUTH_PARAMETER_NONCE).empty());
}

TEST_F(MessageHttpLighttpdPeer, ABodyLargerThanOneReadCompletes) {
    HttpLink link(s_server->Port());
    const Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, s_server->Url("/big.bin")));
    ASSERT_EQ(a.status, ZRN_STATUS_OK);
    EXPECT_EQ(a.statusCode, 200);
    EXPECT_TRUE(a.complete);
    EXPECT_TRUE(a.body == s_bigFile);
}

// The body of an answer past its head is read in pieces as large as the link holds (straight into
// the body's buffer), not one frame buffer at a time; it arrives whole.
TEST_F(MessageHttpLighttpdPeer, ALargeBodyIsReadInPiecesLargerThanAFrame) {
    struct Reads : ZRN_TransportCallback {
        void OnBytesSent(ZRN_Transport*, uint32_t) override {}
        void OnBytesReceived(ZRN_Transport*, uint32_t count) override { largest = std::max(largest.load(), count); }
        void OnMessageSent(ZRN_Transport*, uint32_t) override {}
        void OnResponseReceived(ZRN_Transport*, uint32_t) override {}
        void OnSendError(ZRN_Transport*, ZRN_Status) override {}
        void OnReceiveError(ZRN_Transport*, ZRN_Status) override {}
        std::atomic<uint32_t> largest{0};
    } reads;
    HttpLink link(s_server->Port());
    link.Transport()->SetPause(true);
    ASSERT_EQ(link.Transport()->WaitForPaused(10000), ZRN_STATUS_OK);
    ASSERT_EQ(link.Transport()->AddCallback(&reads), ZRN_STATUS_OK);
    link.Transport()->SetPause(false);
    const Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, s_server->Url("/big.bin")));
    ASSERT_EQ(a.status, ZRN_STATUS_OK);
    EXPECT_TRUE(a.complete);
    EXPECT_TRUE(a.body == s_bigFile);
    EXPECT_GT(reads.largest.load(), ZRN_MessagePhysical::BUFFER_SIZE);
}

// A body of many raw buffers reaches the server whole: its CGI script answers with the MD5 and
// the length of what it read.
TEST_F(MessageHttpLighttpdPeer, APostBodyOfSeveralBuffersArrivesWhole) {
    HttpLink link(s_server->Port());
    for (size_t size : {size_t(4096 - 120), size_t(20000), size_t(100003)}) {
        SCOPED_TRACE(size);
        const std::string body = RandomBytes(size, static_cast<unsigned>(size));
        ZRN_MessageHttp* request = link.NewRequest(ZRN_HTTP_METHOD_POST, s_server->Url("/echo.cgi"));
        ASSERT_EQ(request->SetBody(BufferOf(body), MediaType(ZRN_MEDIA_TYPE_OCTET_STREAM)), ZRN_STATUS_OK);
        const Answer a = link.Exchange(request);
        ASSERT_EQ(a.status, ZRN_STATUS_OK);
        EXPECT_EQ(a.statusCode, 200);
        EXPECT_EQ(a.body, MD5::hex(body) + "\n" + std::to_string(size) + "\n");
    }
    EXPECT_GE(link.Transport()->GetMessagesSent(), 3u);
}

TEST(MessageHttpPythonPeer, AnswersThatLighttpdWouldNotSendParse) {
    PythonResponder peer;
    ASSERT_TRUE(peer.Start());
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    struct Case {
        const char* path;
        ZRN_Status status;
        int32_t statusCode;
        const wchar_t* reason;
        std::string body;
    };
    const Case cases[] = {
        {"/chunked", ZRN_STATUS_OK, 200, L"OK", "hello, chunked world"},
        {"/lower", ZRN_STATUS_OK, 200, L"OK", "lower"},
        {"/pieces", ZRN_STATUS_OK, 200, L"OK", "in  pieces!"},
        {"/custom299", ZRN_STATUS_OK, 200, L"Custom", ""},
        {"/authz", ZRN_STATUS_OK, 200, L"OK", "ok"},
        {"/http2", ZRN_STATUS_OPERATION_FAILED, 0, L"", ""},
        {"/len8388609", ZRN_STATUS_OPERATION_FAILED, 0, L"", ""},
        {"/len8388608", ZRN_STATUS_OK, 200, L"OK", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (std::string(c.path) == "/len8388608") {
            // What the smaller answers logged, before the large one's dumps fill the log.
            EXPECT_EQ(log.Count(L"HTTP Ignoring invalid response header Authorization"), 1u);
            EXPECT_EQ(log.Count(L"HTTP Unsupported version -- HTTP/2.0"), 1u);
            EXPECT_EQ(log.Count(L"HTTP Unknown status code 299; converting to status code class 200"), 1u);
            EXPECT_EQ(log.Count(L"Authorization: Basic ****"), 1u);
            EXPECT_EQ(log.Count(L"c2VjcmV0OnNlY3JldA=="), 0u);  // a credential is shown by its scheme only
        }
        // A link of its own: the peer closes after some of these.
        HttpLink link(peer.Port(), 20000);
        const Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, L"/" + Wide(c.path + 1)));
        EXPECT_EQ(a.status, c.status);
        if (c.status != ZRN_STATUS_OK) continue;
        EXPECT_EQ(a.statusCode, c.statusCode);
        EXPECT_EQ(a.reason, c.reason);
        if (std::string(c.path) == "/len8388608") {
            EXPECT_EQ(a.body.size(), 8388608u);
        } else {
            EXPECT_EQ(a.body, c.body);
        }
    }
}

TEST(MessageHttpPythonPeer, StatusCodesOutsideTheClassesAreBadMessages) {
    PythonResponder peer;
    ASSERT_TRUE(peer.Start());
    for (const wchar_t* path : {L"/code600", L"/codeabc"}) {
        SCOPED_TRACE(Narrow(path));
        ZRN_MessageHttp response;
        EXPECT_EQ(ExchangeOnSocket(peer.Port(), path, response), ZRN_STATUS_COM_MESSAGE_BAD);
    }
    ZRN_MessageHttp response;
    EXPECT_EQ(ExchangeOnSocket(peer.Port(), L"/http2", response), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(response.GetStatusCode(), 505);
}

// Bodies whose pieces do not line up with the link's reads, and answers whose body is not the
// length they announce: a chunked body whose chunk lines and data straddle reads arrives whole;
// bytes beyond a Content-Length are no part of the body; a body cut short by a close (a broken
// connection, which the link counts as a time-out) or one that stalls fails the exchange with a
// time-out. Neither leaves a body behind.
TEST(MessageHttpPythonPeer, BodiesThatStraddleReadsOrMissTheirLength) {
    PythonResponder peer;
    ASSERT_TRUE(peer.Start());
    std::string chunked;
    const size_t chunkSizes[] = {1, 4095, 4096, 4097, 3, 65536, 10000, 7};  // as the peer sends them
    for (size_t n = 0; n < std::size(chunkSizes); ++n) chunked.append(chunkSizes[n], static_cast<char>(n + 1));
    struct Case {
        const char* path;
        ZRN_Status status;
        std::string body;
    };
    const Case cases[] = {
        {"/chunkedbig", ZRN_STATUS_OK, chunked},
        {"/longbody", ZRN_STATUS_OK, "0123456789"},
        {"/shortbody", ZRN_STATUS_TIME_OUT, ""},
        {"/stallbody", ZRN_STATUS_TIME_OUT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpLink link(peer.Port(), 1000);
        const Answer a = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, L"/" + Wide(c.path + 1)));
        EXPECT_EQ(a.status, c.status) << GetStatusName(a.status);
        EXPECT_EQ(a.parsed, c.status == ZRN_STATUS_OK);
        EXPECT_TRUE(a.body == c.body) << a.body.size() << " bytes";
        EXPECT_EQ(a.complete, c.status == ZRN_STATUS_OK);
    }
}

// A peer that answers on a kept connection and then closes it, or resets it, while the link is
// idle (as cameras close idle connections as they please): the next request, of one try, finds the
// connection closed before it goes out, and goes out on a new connection, where it is answered.
TEST(MessageHttpPythonPeer, AKeptConnectionThePeerClosedCarriesNoMoreRequests) {
    PythonResponder peer;
    ASSERT_TRUE(peer.Start());
    int sent = 0;
    for (const char* path : {"/thenclose", "/thenreset"}) {
        SCOPED_TRACE(path);
        HttpLink link(peer.Port(), 5000);
        const Answer first = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, Wide(path)));
        ASSERT_EQ(first.status, ZRN_STATUS_OK);
        EXPECT_FALSE(first.close);
        // The close has reached the link's end of the connection.
        ASSERT_TRUE(zrntest::WaitUntilNoConnectionEstablished(peer.Port()));
        const Answer next = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, L"/"));
        EXPECT_EQ(next.status, ZRN_STATUS_OK) << GetStatusName(next.status);
        EXPECT_EQ(next.statusCode, 200);
        sent += 2;
        ASSERT_TRUE(peer.WaitForCapture(sent));
        EXPECT_NE(peer.ConnectionOf(sent), peer.ConnectionOf(sent - 1));
    }
}

// An answer the link cannot read leaves the connection at a place in its stream that nobody
// knows (inside a chunk larger than a body may be, after a chunk-size line that is no number): its
// request fails, and the link closes the connection before anything more goes out on it, as it
// does after an answer cut short by a reset. The next request, of one try, goes out on a new
// connection and is answered.
TEST(MessageHttpPythonPeer, AnAnswerThatCannotBeReadEndsItsConnection) {
    PythonResponder peer;
    ASSERT_TRUE(peer.Start());
    LogCapture log;
    const struct {
        const char* path;
        ZRN_Status status;
        const wchar_t* logged;
    } cases[] = {
        {"/hugechunk", ZRN_STATUS_OPERATION_FAILED, L"HTTP Chunked body larger than 8388608 bytes"},
        {"/badchunk", ZRN_STATUS_OPERATION_FAILED, L"HTTP Malformed chunk size line"},
        {"/resetmid", ZRN_STATUS_TIME_OUT, L"Socket receive returned ZRN_SOCKET_ERROR."},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        log.Clear();
        HttpLink link(peer.Port(), 5000);
        const Answer bad = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, Wide(c.path)));
        EXPECT_EQ(bad.status, c.status) << GetStatusName(bad.status);
        EXPECT_EQ(bad.body, "");
        EXPECT_EQ(log.Count(c.logged), 1u);
        const Answer next = link.Exchange(link.NewRequest(ZRN_HTTP_METHOD_GET, L"/"));
        EXPECT_EQ(next.status, ZRN_STATUS_OK) << GetStatusName(next.status);
        EXPECT_EQ(next.statusCode, 200);
        sent += 2;
        ASSERT_TRUE(peer.WaitForCapture(sent));
        EXPECT_NE(peer.ConnectionOf(sent), peer.ConnectionOf(sent - 1));
    }
}
