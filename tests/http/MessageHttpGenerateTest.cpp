#include <gtest/gtest.h>
#include <poll.h>
#include <future>
#include <string>
#include "HttpTestSupport.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "http/InternetMediaType.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"

using namespace httptest;

namespace {

ZRN_BufferRam* BufferOf(const std::string& bytes) {
    auto* buffer = new ZRN_BufferRam;
    uint32_t n = static_cast<uint32_t>(bytes.size());
    buffer->Write(bytes.data(), n);
    return buffer;
}

ZRN_InternetMediaType SoapType() {
    ZRN_InternetMediaType type;
    type.SetType(ZRN_MEDIA_TYPE_APPLICATION_SOAP_XML);
    type.AddParameter(L"charset", L"utf-8");
    return type;
}

std::string RawOf(const ZRN_MessageHttp& m) {
    return std::string(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetByteCount());
}

// Every buffer of the message as the transport would ask for them.
std::string GenerateAll(ZRN_MessageHttp& m, int& buffers) {
    std::string out;
    buffers = 0;
    do {
        if (m.GenerateRawSendBuffer() != ZRN_STATUS_OK) return "<failed>";
        out += RawOf(m);
        ++buffers;
    } while (!m.IsComplete() && buffers < 10000);
    return out;
}

}  // namespace

// Requests through the TCP transport, answers on a plain connection: the python peer keeps the
// bytes it received, which must be exactly these.
TEST(MessageHttpGeneratePeer, WritesMessagesByteForByte) {
    PythonResponder peer;
    ASSERT_TRUE(peer.Start());
    {
        HttpLink link(peer.Port());
        const std::string body = "<Envelope/>";
        ZRN_MessageHttp* request = link.NewRequest(ZRN_HTTP_METHOD_POST, L"http://10.0.0.2:8080/onvif/device_service");
        ASSERT_EQ(request->SetBody(BufferOf(body), SoapType()), ZRN_STATUS_OK);
        EXPECT_EQ(link.Exchange(request).statusCode, 200);
        // User information of the URL goes nowhere.
        request = link.NewRequest(ZRN_HTTP_METHOD_GET, L"http://admin:s3cret@10.0.0.2/a/b?c=1#part");
        EXPECT_EQ(link.Exchange(request).statusCode, 200);
    }
    ZRN_MessageHttp noContent;
    noContent.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_RESPONSE);
    ASSERT_EQ(noContent.GenerateRawSendBuffer(), ZRN_STATUS_OK);
    ASSERT_TRUE(SendTo(peer.Port(), RawOf(noContent)));
    ASSERT_TRUE(peer.WaitForCapture(3));
    ZRN_MessageHttp notFound;
    notFound.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_RESPONSE);
    notFound.SetStatusCode(404);
    notFound.SetVersion(ZRN_MessageHttp::ZRN_HTTP_VERSION_UNSUPPORTED);  // an answer to an unsupported version
    ASSERT_EQ(notFound.GenerateRawSendBuffer(), ZRN_STATUS_OK);
    ASSERT_TRUE(SendTo(peer.Port(), RawOf(notFound)));
    ASSERT_TRUE(peer.WaitForCapture(4));

    EXPECT_EQ(peer.Captured(1),
              "POST /onvif/device_service HTTP/1.1\r\n"
              "Host: 10.0.0.2:8080\r\n"
              "Content-Length: 11\r\n"
              "Content-Type: application/soap+xml; charset=utf-8\r\n"
              "\r\n"
              "<Envelope/>");
    EXPECT_EQ(peer.Captured(2), "GET /a/b?c=1 HTTP/1.1\r\nHost: 10.0.0.2\r\n\r\n");
    EXPECT_EQ(peer.Captured(3), "HTTP/1.1 204 No Content\r\n\r\n");
    EXPECT_EQ(peer.Captured(4), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
}

TEST(MessageHttpGenerate, ABodyBeyondOneBufferGoesOutInSeveralAndAgainWhole) {
    std::string body;
    for (int i = 0; i < 10000; ++i) body += static_cast<char>('A' + i % 26);
    ZRN_MessageHttp m;
    m.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST);
    m.SetMethod(ZRN_HTTP_METHOD_PUT);
    m.SetUrl(L"/upload");
    ZRN_InternetMediaType type;
    type.SetType(ZRN_MEDIA_TYPE_OCTET_STREAM);
    ASSERT_EQ(m.SetBody(BufferOf(body), type), ZRN_STATUS_OK);
    const std::string head =
        "PUT /upload HTTP/1.1\r\nHost: \r\nContent-Length: 10000\r\nContent-Type: application/octet-stream\r\n\r\n";
    int buffers = 0;
    EXPECT_EQ(GenerateAll(m, buffers), head + body);
    EXPECT_EQ(buffers, 3);
    // A resend starts with the head and sends the whole body again.
    EXPECT_EQ(GenerateAll(m, buffers), head + body);
}

TEST(MessageHttpGenerate, RefusesWhatWouldBreakTheHead) {
    struct Case {
        const char* name;
        int32_t method;
        const wchar_t* url;
        const wchar_t* header;
        ZRN_Status status;
    };
    const Case cases[] = {
        {"no method", ZRN_HTTP_METHOD_NONE, L"/x", nullptr, ZRN_STATUS_INVALID_PARAMETER},
        {"space in the target", ZRN_HTTP_METHOD_GET, L"/a b", nullptr, ZRN_STATUS_INVALID_PARAMETER},
        {"line break in a value", ZRN_HTTP_METHOD_GET, L"/x", L"a\r\nInjected: 1", ZRN_STATUS_INVALID_PARAMETER},
        {"character above 255", ZRN_HTTP_METHOD_GET, L"/x", L"\x263A", ZRN_STATUS_OPERATION_FAILED},
        {"plain", ZRN_HTTP_METHOD_GET, L"/x", L"fine", ZRN_STATUS_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_MessageHttp m;
        m.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST);
        if (c.method != ZRN_HTTP_METHOD_NONE) m.SetMethod(c.method);
        m.SetUrl(c.url);
        if (c.header) m.SetHeader(ZRN_HTTP_HEADER_USER_AGENT, c.header, true);
        EXPECT_EQ(m.GenerateRawSendBuffer(), c.status);
    }
    ZRN_MessageHttp version;
    version.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST);
    version.SetMethod(ZRN_HTTP_METHOD_GET);
    version.SetUrl(L"/");
    version.SetVersion(ZRN_MessageHttp::ZRN_HTTP_VERSION_UNSUPPORTED);
    EXPECT_EQ(version.GenerateRawSendBuffer(), ZRN_STATUS_INVALID_CALL);
}

TEST(MessageHttpGenerate, DumpsShowCredentialsByTheirSchemeAndSensitiveBodiesByLength) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    ZRN_MessageHttp m;
    m.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST);
    m.SetMethod(ZRN_HTTP_METHOD_POST);
    m.SetUrl(L"/users");
    m.SetHeader(ZRN_HTTP_HEADER_AUTHORIZATION, L"Digest username=\"admin\", response=\"feedface\"", true);
    ZRN_InternetMediaType type;
    type.SetType(ZRN_MEDIA_TYPE_TEXT_PLAIN);
    ASSERT_EQ(m.SetBody(BufferOf("password=hunter2"), type), ZRN_STATUS_OK);
    m.SetSensitive(true);
    ASSERT_EQ(m.GenerateRawSendBuffer(), ZRN_STATUS_OK);
    m.DumpBytes(ZRN_LogSite(L"test", 1), 14, m.GetRawBuffer(), m.GetByteCount());
    // Received bytes of the answer: its head is shown, its body is not.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nsecret!";
    m.DumpBytes(ZRN_LogSite(L"test", 2), 15, reinterpret_cast<const uint8_t*>(answer.data()), 30);
    m.DumpBytes(ZRN_LogSite(L"test", 3), 15, reinterpret_cast<const uint8_t*>(answer.data()) + 30,
                static_cast<uint32_t>(answer.size() - 30));

    const std::vector<std::wstring> dumps = log.Texts();
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_NE(dumps[0].find(L"Authorization: Digest " + std::wstring(17, L'*') + L" " + std::wstring(19, L'*') + L"<0D>"),
              std::wstring::npos)
        << Narrow(dumps[0]);
    EXPECT_NE(dumps[0].find(L"Content-Type: text/plain<0D><0A><0D><0A>****************"), std::wstring::npos);
    EXPECT_EQ(dumps[1], L"Ascii[30] <--- HTTP/1.1 200 OK<0D><0A>Content-Lengt");
    EXPECT_EQ(dumps[2], L"Ascii[15] <--- h: 7<0D><0A><0D><0A>*******");
    for (const std::wstring& line : dumps) {
        EXPECT_EQ(line.find(L"feedface"), std::wstring::npos);
        EXPECT_EQ(line.find(L"hunter2"), std::wstring::npos);
        EXPECT_EQ(line.find(L"secret"), std::wstring::npos);
    }
}

// Received pieces are masked line by line wherever a credential line starts in them: at the
// piece's start, after a line feed with or without a carriage return, in any case of its name.
TEST(MessageHttpGenerate, ReceivedPiecesMaskEveryCredentialLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"Authorization: Digest a=b, c=d\r\nX: y\r\n", "Authorization: Digest **** ***\r\nX: y\r\n"},
        {"X: y\nproxy-AUTHORIZATION:Basic abc def\r\nauthorization:\tBearer t\n",
         "X: y\nproxy-AUTHORIZATION:Basic *** ***\r\nauthorization:\tBearer *\n"},
        {"authorization: Basic abc", "authorization: Basic ***"},
        {"X-Authorization: Basic abc\nAuthorization Basic abc\n", "X-Authorization: Basic abc\nAuthorization Basic abc\n"},
        {std::string(5000, 'b') + "\nAuthorization: Basic " + std::string(300, 'k') + "\n" + std::string(10, 'b'),
         std::string(5000, 'b') + "\nAuthorization: Basic " + std::string(300, '*') + "\n" + std::string(10, 'b')},
    };
    ZRN_MessageHttp m;
    for (const auto& [piece, expected] : cases) {
        SCOPED_TRACE(piece.substr(0, 40));
        std::vector<uint8_t> masked;
        m.MaskDumpBytes(reinterpret_cast<const uint8_t*>(piece.data()), static_cast<uint32_t>(piece.size()), masked);
        EXPECT_EQ(std::string(masked.begin(), masked.end()), expected);
    }
}

// curl's requests, read by the codec from a loopback listener, and the codec's answer, which
// curl must take.
TEST(MessageHttpRequestPeer, RequestsOfCurlParse) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof(a);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    struct Case {
        std::vector<std::string> arguments;
        int32_t method;
        const wchar_t* target;
        std::string body;
    };
    const Case cases[] = {
        {{"-H", "Cookie: a=1; b=2", base + "/path?x=1"}, ZRN_HTTP_METHOD_GET, L"/path?x=1", ""},
        {{"-H", "Content-Type: text/plain", "--data-binary", "hello", base + "/post"}, ZRN_HTTP_METHOD_POST, L"/post",
         "hello"},
        {{"-X", "PUT", "-H", "Transfer-Encoding: chunked", "-H", "Content-Type: application/xml", "--data-binary",
          "<chunked/>", base + "/put"},
         ZRN_HTTP_METHOD_PUT, L"/put", "<chunked/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.target));
        std::vector<std::string> command = {"curl", "-s", "--max-time", "10"};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        auto curl = std::async(std::launch::async, [command] {
            CommandOutput out;
            out.Run(command, 20);
            return out;
        });
        struct pollfd p {listener, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 10000), 1);
        const int s = accept(listener, nullptr, nullptr);
        ZRN_MessageHttp request;
        uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
        for (int reads = 0; reads < 100; ++reads) {
            struct pollfd q {s, POLLIN, 0};
            if (poll(&q, 1, 10000) != 1) break;
            const ssize_t n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.SetRawBuffer(buffer, static_cast<uint32_t>(n));
            ASSERT_EQ(request.ParseRawReadBufferForARequest(), ZRN_STATUS_OK);
            if (request.IsComplete()) break;
        }
        EXPECT_TRUE(request.IsComplete());
        EXPECT_EQ(request.GetStatusCode(), 200);
        EXPECT_EQ(request.GetMethod(), c.method);
        EXPECT_EQ(request.GetUrl().GetText(), c.target);
        EXPECT_EQ(request.GetHostHeader().GetPort(), ntohs(a.sin_port));
        EXPECT_EQ(BodyText(request.GetBody()), c.body);
        if (c.method == ZRN_HTTP_METHOD_GET) {
            EXPECT_EQ(request.GetCookies().GetCount(), 2u);
        }

        ZRN_MessageHttp answer;
        answer.SetMessageId(ZRN_MessageHttp::ZRN_MESSID_HTTP_RESPONSE);
        ZRN_InternetMediaType type;
        type.SetType(ZRN_MEDIA_TYPE_TEXT_PLAIN);
        answer.SetBody(BufferOf("done"), type);
        ASSERT_EQ(answer.GenerateRawSendBuffer(), ZRN_STATUS_OK);
        const std::string bytes = RawOf(answer);
        send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        const CommandOutput out = curl.get();
        close(s);
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_EQ(out.text, "done");
    }
    close(listener);
}

// The factory makes both ids from the pool "MsgHttp" (10 idle objects at most), and a released
// message comes back reset.
TEST(MessageHttpGenerate, TheFactoryTakesMessagesFromThePool) {
    ASSERT_EQ(ZRN_MessageHttp::RegisterFactoryRows(), ZRN_STATUS_OK);
    // More than the pool holds: every idle object is out, and the last two go back in vain.
    std::vector<ZRN_Message*> taken(12, nullptr);
    for (ZRN_Message*& m : taken) ASSERT_EQ(CreateMessage(nullptr, ZRN_MessageHttp::ZRN_MESSID_HTTP_RESPONSE, m), ZRN_STATUS_OK);
    auto* marked = dynamic_cast<ZRN_MessageHttp*>(taken[9]);
    ASSERT_NE(marked, nullptr);
    marked->SetStatusCode(404);
    marked->SetHeader(ZRN_HTTP_HEADER_SERVER, L"x", false);
    marked->SetSensitive(true);
    for (ZRN_Message* m : taken) m->Release();
    ZRN_Message* again = nullptr;
    ASSERT_EQ(CreateMessage(nullptr, ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST, again), ZRN_STATUS_OK);
    EXPECT_EQ(again, taken[9]);
    auto* http = static_cast<ZRN_MessageHttp*>(again);
    EXPECT_EQ(http->GetMessageId(), static_cast<ZRN_eMessageId>(ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST));
    EXPECT_EQ(http->GetStatusCode(), 200);
    EXPECT_TRUE(http->GetHeaders().empty());
    EXPECT_FALSE(http->IsSensitive());
    EXPECT_TRUE(http->IsComplete());
    again->Release();
}
