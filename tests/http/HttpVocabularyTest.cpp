#include <gtest/gtest.h>
#include <string>
#include "comm/QueryString.h"
#include "HttpTestSupport.h"
#include "http/CookieList.h"
#include "http/HttpAuthorizationHeader.h"
#include "http/HttpHostHeader.h"
#include "http/InternetMediaType.h"
#include "http/MessageHttpTypes.h"
#include "support/CommandOutput.h"

using namespace httptest;

namespace {

enum Kind { QUERY, COOKIES, MEDIA, HOST, AUTHORIZATION };

std::wstring Pairs(const ZRN_NameValueListParser& list) {
    std::wstring out;
    for (auto it = list.Begin(); it != list.End(); ++it) out += L"|" + it->first + L"=" + it->second;
    return out;
}

// Parses the text as the kind; the parsed parts as one text, and the text written back.
ZRN_Status Render(Kind kind, const std::wstring& text, std::wstring& parsed, std::wstring& written) {
    parsed.clear();
    written.clear();
    switch (kind) {
        case QUERY: {
            ZRN_QueryString q;
            ZRN_Status st = q.Parse(text);
            parsed = Pairs(q);
            q.Write(written);
            return st;
        }
        case COOKIES: {
            ZRN_CookieList c;
            ZRN_Status st = c.Parse(text);
            parsed = Pairs(c);
            c.Write(written);
            return st;
        }
        case MEDIA: {
            ZRN_InternetMediaType m;
            ZRN_Status st = m.Parse(text);
            parsed = std::to_wstring(m.GetId()) + Pairs(m);
            m.Write(written);
            return st;
        }
        case HOST: {
            ZRN_HttpHostHeader h;
            ZRN_Status st = h.Parse(text);
            parsed = h.GetHost() + L"|" + std::to_wstring(h.GetPort());
            return st;
        }
        case AUTHORIZATION: {
            ZRN_HttpAuthorizationHeader a;
            ZRN_Status st = a.Parse(text);
            parsed = a.GetScheme();
            for (int32_t id = 0; id < ZRN_AUTH_PARAMETER_COUNT; ++id)
                if (!a.GetParameter(id).empty()) parsed += L"|" + std::wstring(GetAuthParameterName(id)) + L"=" + a.GetParameter(id);
            return st;
        }
    }
    return ZRN_STATUS_INTERNAL_ERROR;
}

struct VocabularyCase {
    Kind kind;
    const wchar_t* text;
    ZRN_Status status;
    const wchar_t* parsed;
    const wchar_t* written;  // null: not checked
};

const VocabularyCase kVocabulary[] = {
    {QUERY, L"a=1&b&&c=x=y", ZRN_STATUS_OK, L"|a=1|b=|c=x=y", L"a=1&b&c=x=y"},
    {COOKIES, L"a=1;  b=2", ZRN_STATUS_OK, L"|a=1|b=2", L"a=1; b=2"},
    {COOKIES, L"a=1;  ", ZRN_STATUS_OK, L"|a=1", L"a=1"},
    {MEDIA, L"application/soap+xml; charset=utf-8; action=\"urn:ex:Get,Set\"", ZRN_STATUS_OK,
     L"9|charset=utf-8|action=\"urn:ex:Get,Set\"", L"application/soap+xml; charset=utf-8; action=\"urn:ex:Get,Set\""},
    // Media types match without regard to case and are written as the table lists them.
    {MEDIA, L"Application/SOAP+XML", ZRN_STATUS_OK, L"9", L"application/soap+xml"},
    {MEDIA, L"text/xml ; charset=UTF-8", ZRN_STATUS_OK, L"4|charset=UTF-8", L"text/xml; charset=UTF-8"},
    {MEDIA, L"application/x-camera", ZRN_STATUS_OK, L"-1", L""},
    {HOST, L"camera:8080", ZRN_STATUS_OK, L"camera|8080", nullptr},
    {HOST, L"camera", ZRN_STATUS_OK, L"camera|80", nullptr},
    {HOST, L"camera:http", ZRN_STATUS_OPERATION_FAILED, L"|80", nullptr},
    {HOST, L"camera:70000", ZRN_STATUS_OPERATION_FAILED, L"|80", nullptr},
    {AUTHORIZATION,
     L"Digest username=\"admin\", realm=\"Camera\", nonce=\"n0\", uri=\"/a,b?c=1,2\", response=\"5d41\"",
     ZRN_STATUS_OK, L"Digest|username=admin|realm=Camera|nonce=n0|uri=/a,b?c=1,2|response=5d41", nullptr},
    // Parameter names without regard to case; a quoted pair inside a value is undone.
    {AUTHORIZATION, L"Digest USERNAME=\"a\\\"b\",qop=auth, nc=00000001", ZRN_STATUS_OK,
     L"Digest|username=a\"b|nc=00000001|qop=auth", nullptr},
    {AUTHORIZATION, L"Basic", ZRN_STATUS_OPERATION_FAILED, L"", nullptr},
};

}  // namespace

TEST(HttpVocabulary, ParsesAndWritesEachKind) {
    for (const VocabularyCase& c : kVocabulary) {
        SCOPED_TRACE(Narrow(c.text));
        std::wstring parsed, written;
        EXPECT_EQ(Render(c.kind, c.text, parsed, written), c.status);
        EXPECT_EQ(parsed, c.parsed);
        if (c.written) {
            EXPECT_EQ(written, c.written);
        }
    }
}

TEST(HttpVocabulary, TablesMatchNamesAsRfcPeersSendThem) {
    EXPECT_EQ(GetHttpHeaderId(L"content-length"), ZRN_HTTP_HEADER_CONTENT_LENGTH);
    EXPECT_EQ(GetHttpHeaderId(L"WWW-AUTHENTICATE"), ZRN_HTTP_HEADER_WWW_AUTHENTICATE);
    EXPECT_EQ(GetHttpHeaderId(L"X-Custom"), ZRN_HTTP_HEADER_UNKNOWN);
    EXPECT_STREQ(GetHttpHeaderName(1035), L"Last-Modified");
    EXPECT_EQ(GetHttpConnectionId(L"keep-alive"), ZRN_HTTP_CONNECTION_KEEP_ALIVE);
    // Methods stay case-sensitive.
    EXPECT_EQ(GetHttpMethodId(L"POST"), ZRN_HTTP_METHOD_POST);
    EXPECT_EQ(GetHttpMethodId(L"post"), ZRN_HTTP_METHOD_NONE);
    // The reasons that cameras compare are kept as they are.
    EXPECT_STREQ(GetHttpReason(401), L"Unathorized");
    EXPECT_STREQ(GetHttpReason(203), L"Non-Authorative Information");
    EXPECT_STREQ(GetMediaTypeName(-1), L"unknown");
    EXPECT_TRUE(IsRequestHeaderId(ZRN_HTTP_HEADER_HOST));
    EXPECT_FALSE(IsResponseHeaderId(ZRN_HTTP_HEADER_AUTHORIZATION));
    EXPECT_TRUE(IsResponseHeaderId(ZRN_HTTP_HEADER_WWW_AUTHENTICATE));
}

// curl's own digest answer to a challenge, captured by the python peer, parses whole: the uri
// with its commas stays one parameter.
TEST(HttpVocabularyPeer, ParsesTheAuthorizationOfCurlDigest) {
    PythonResponder peer;
    ASSERT_TRUE(peer.Start());
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/digest/a,b?x=1,2";
    CommandOutput curl;
    ASSERT_TRUE(curl.Run({"curl", "-s", "--max-time", "10", "--digest", "-u", "admin:s3cret", url}, 20));
    ASSERT_EQ(curl.exitCode, 0) << curl.text;
    ASSERT_TRUE(WaitForFile(peer.CapturePath("authorization.txt")));
    const std::wstring value = Wide(ReadFile(peer.CapturePath("authorization.txt")));

    ZRN_HttpAuthorizationHeader header;
    ASSERT_EQ(header.Parse(value), ZRN_STATUS_OK);
    EXPECT_EQ(header.GetScheme(), L"Digest");
    EXPECT_EQ(header.GetParameter(ZRN_AUTH_PARAMETER_USERNAME), L"admin");
    EXPECT_EQ(header.GetParameter(ZRN_AUTH_PARAMETER_REALM), L"Camera");
    EXPECT_EQ(header.GetParameter(ZRN_AUTH_PARAMETER_NONCE), L"0123456789abcdef");
    EXPECT_EQ(header.GetParameter(ZRN_AUTH_PARAMETER_URI), L"/digest/a,b?x=1,2");
    EXPECT_EQ(header.GetParameter(ZRN_AUTH_PARAMETER_QOP), L"auth");
    EXPECT_EQ(header.GetParameter(ZRN_AUTH_PARAMETER_NC), L"00000001");
    EXPECT_FALSE(header.GetParameter(ZRN_AUTH_PARAMETER_CNONCE).empty());
    EXPECT_EQ(header.GetParameter(ZRN_AUTH_PARAMETER_RESPONSE).size(), 32u);
}
