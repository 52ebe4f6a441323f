#include <gtest/gtest.h>
#include <cwchar>
#include <sstream>
#include "comm/Address.h"
#include "comm/QueryStringDevice.h"
#include "comm/Url.h"
#include "comm/UrlDevice.h"
#include "comm/UrlFtp.h"
#include "comm/UrlParser.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"

namespace {

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

struct Split {
    std::wstring scheme, opaque, authority, path, query, fragment;
};

ZRN_Status SplitUrl(const std::wstring& text, Split& out) {
    ZRN_UrlParser parser;
    ZRN_Status st = parser.Parse(text);
    parser.GetComponents(out.scheme, out.opaque, out.authority, out.path, out.query, out.fragment);
    return st;
}

TEST(UrlParser, SplitsAndStopsWhereTheGrammarEnds) {
    struct Case {
        const wchar_t* text;
        Split expected;
    } cases[] = {
        {L"http://10.0.0.5:80/onvif/device_service?a=1#top",
         {L"http", L"", L"10.0.0.5:80", L"/onvif/device_service", L"a=1", L"top"}},
        {L"zovdev://eth@10.0.0.5/?prot=zov", {L"zovdev", L"", L"eth@10.0.0.5", L"/", L"prot=zov", L""}},
        {L"mailto:someone", {L"mailto", L"someone", L"", L"", L"", L""}},
        {L"mailto:someone#x", {L"mailto", L"someone", L"", L"", L"", L"x"}},
        {L"/a/b?x", {L"", L"", L"", L"/a/b", L"x", L""}},
        {L"http://x/a b", {L"http", L"", L"x", L"/a", L"", L""}},
        {L"http://x/a;p;q?z", {L"http", L"", L"x", L"/a;p", L"", L""}},
        {L"rtsp://10.0.0.5:8554/cvVideo", {L"rtsp", L"", L"10.0.0.5:8554", L"/cvVideo", L"", L""}},
        {L"ftp://user:pw@host/dir/file.jpg", {L"ftp", L"", L"user:pw@host", L"/dir/file.jpg", L"", L""}},
        {L"http://host", {L"http", L"", L"host", L"", L"", L""}},
        {L"a/b;c/d", {L"", L"", L"", L"a/b;c/d", L"", L""}},
        {L"mailto:", {L"mailto", L"", L"", L"", L"", L""}},
        {L"x:/p\u00e9", {L"x", L"", L"", L"/p", L"", L""}},  // a non-ASCII character ends the URL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        Split s;
        ASSERT_EQ(ZRN_STATUS_OK, SplitUrl(c.text, s));
        EXPECT_EQ(c.expected.scheme, s.scheme);
        EXPECT_EQ(c.expected.opaque, s.opaque);
        EXPECT_EQ(c.expected.authority, s.authority);
        EXPECT_EQ(c.expected.path, s.path);
        EXPECT_EQ(c.expected.query, s.query);
        EXPECT_EQ(c.expected.fragment, s.fragment);
    }
}

TEST(UrlParser, RejectedTexts) {
    const std::pair<const wchar_t*, ZRN_Status> cases[] = {
        {L" http://x/", ZRN_STATUS_OPERATION_FAILED},  // a blank before the scheme
        {L"ht^tp://x/", ZRN_STATUS_OPERATION_FAILED},
        {L"", ZRN_STATUS_FILE_END_OF_FILE},             // a relative path needs a character
        {L"mailto:/", ZRN_STATUS_OK},                   // an absolute path, not an opaque part
        {L"x:[y", ZRN_STATUS_OPERATION_FAILED},         // opaque part must start with a uric
        {L"^abc", ZRN_STATUS_OPERATION_FAILED},
    };
    for (const auto& c : cases) {
        Split s;
        EXPECT_EQ(c.second, SplitUrl(c.first, s)) << Narrow(c.first);
    }
}

// The splits agree with Python's urllib.parse.urlsplit on URLs inside the grammar.
TEST(UrlSplitPeer, AgreesWithPythonUrlsplit) {
    const std::vector<std::wstring> urls = {
        L"http://10.0.0.5:80/onvif/device_service?a=1#top",
        L"zovdev://eth@10.0.0.5:55000/?prot=cohu&tran=udp&tms=500&devid=00-11-22-33-44-55&devdes=Gate",
        L"zovdev://COM3@2/?prot=pelcod&tran=serial&baud=9600&byte=8&stop=one",
        L"rtsp://10.0.0.5:8554/cvVideo",
        L"rtsp://user:secret@192.168.0.20:554/stream1?transport=tcp",
        L"ftp://user:pw@host/dir/file.jpg",
        L"ftp://u:@10.0.0.9:2121/snaps/a.jpg?freq=PT60S",
        L"http://x:80",
        L"http://host?q=1",
        L"http://host#frag",
        L"http://host/a%20b/c?x=%41&y=2#f%2F",
        L"http://user@host:8080/p;params/q?x=1&y=2#frag",
        L"http:/a/b",
        L"mailto:someone@example.net",
        L"news:comp.lang.c",
        L"/a/b?x",
        L"/onvif/device_service",
        L"a/b/c?x#y",
        L"//host/p?q",
        L"http://10.0.0.1/",
        L"https://cam-1.local./path/to/file.html?a=b=c&&d#",
    };
    const char* script =
        "import sys\n"
        "from urllib.parse import urlsplit\n"
        "for u in sys.argv[1:]:\n"
        "    s = urlsplit(u)\n"
        "    print('\\x1f'.join([s.scheme, s.netloc, s.path, s.query, s.fragment]))\n";
    std::vector<std::string> args = {"/usr/bin/python3", "-c", script};
    for (const auto& u : urls) args.push_back(Narrow(u));
    CommandOutput out;
    ASSERT_TRUE(out.Run(args, 30)) << out.text;
    ASSERT_EQ(0, out.exitCode) << out.text;
    std::istringstream lines(out.text);
    for (const auto& u : urls) {
        SCOPED_TRACE(Narrow(u));
        std::string line;
        ASSERT_TRUE(static_cast<bool>(std::getline(lines, line)));
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t cut = line.find('\x1f', start);
            fields.push_back(line.substr(start, cut - start));
            if (cut == std::string::npos) break;
            start = cut + 1;
        }
        ASSERT_EQ(5u, fields.size());
        Split s;
        ASSERT_EQ(ZRN_STATUS_OK, SplitUrl(u, s));
        EXPECT_EQ(fields[0], Narrow(s.scheme));
        EXPECT_EQ(fields[1], Narrow(s.authority));
        // Python keeps an opaque part (mailto:...) as its path.
        EXPECT_EQ(fields[2], Narrow(s.opaque.empty() ? s.path : s.opaque));
        EXPECT_EQ(fields[3], Narrow(s.query));
        EXPECT_EQ(fields[4], Narrow(s.fragment));
    }
}

TEST(UrlText, ComponentsAndTextStayInStep) {
    ZRN_Url url;
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(L"http", L"10.0.0.5:80", L"onvif/device_service", nullptr, nullptr,
                                          ZRN_Url::ZRN_URL_ESCAPE_NONE));
    EXPECT_EQ(L"http://10.0.0.5:80/onvif/device_service", url.GetText());
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(L"http", L"10.0.0.5:80", L"", nullptr, nullptr, 0));
    EXPECT_EQ(L"http://10.0.0.5:80/", url.GetText());
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(L"rtsp", L"10.0.0.5:8554", L"cvVideo", nullptr, nullptr, 0));
    EXPECT_EQ(L"rtsp://10.0.0.5:8554/cvVideo", url.GetText());
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(L"http", L"h", L"/a b", L"q=a b", L"f#g", ZRN_Url::ZRN_URL_ESCAPE_TEXT));
    EXPECT_EQ(L"http://h/a%20b?q=a%20b#f%23g", url.GetText());
    ASSERT_EQ(ZRN_STATUS_OK, url.DecodeComponents());
    EXPECT_EQ(L"http://h/a b?q=a b#f#g", url.GetText());

    ASSERT_EQ(ZRN_STATUS_OK, url.SetComponent(ZRN_Url::ZRN_URL_PART_PATH, L"/x", 0));
    ASSERT_EQ(ZRN_STATUS_OK, url.AppendComponent(ZRN_Url::ZRN_URL_PART_PATH, L"/y z", ZRN_Url::ZRN_URL_ESCAPE_TEXT));
    EXPECT_EQ(L"/x/y%20z", url.GetComponent(ZRN_Url::ZRN_URL_PART_PATH));

    // An opaque URL writes only scheme and opaque part.
    ZRN_Url mail(std::wstring(L"mailto:someone#x"));
    EXPECT_EQ(L"x", mail.GetComponent(ZRN_Url::ZRN_URL_PART_FRAGMENT));
    mail.UpdateText();
    EXPECT_EQ(L"mailto:someone", mail.GetText());
}

TEST(UrlText, FailedParseKeepsComponentsAndGetPartsReadsTheText) {
    LogCapture log;
    ZRN_Url url(std::wstring(L"http://a/b?c"));
    url.SetText(L" bad");
    EXPECT_EQ(L" bad", url.GetText());
    EXPECT_EQ(L"a", url.GetComponent(ZRN_Url::ZRN_URL_PART_AUTHORITY));
    std::wstring scheme = L"old";
    EXPECT_NE(ZRN_STATUS_OK, url.GetParts(&scheme, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(scheme.empty());
    url = std::wstring(L"rtsp://u:p@h:1/s?q#f");
    std::wstring authority, path, query, fragment;
    ASSERT_EQ(ZRN_STATUS_OK, url.GetParts(&scheme, &authority, &path, &query, &fragment));
    EXPECT_EQ(L"rtsp", scheme);
    EXPECT_EQ(L"u:p@h:1", authority);
    EXPECT_EQ(L"/s", path);
    EXPECT_EQ(L"q", query);
    EXPECT_EQ(L"f", fragment);
    ZRN_Url copy(url);
    EXPECT_EQ(url.GetText(), copy.GetText());
    EXPECT_EQ(L"/s", copy.GetComponent(ZRN_Url::ZRN_URL_PART_PATH));
    EXPECT_EQ(3, ZRN_Url::GetSchemeNumber(L"rtsp"));
    EXPECT_EQ(0, ZRN_Url::GetSchemeNumber(L"RTSP"));
    EXPECT_EQ(std::wstring(L"zovdev"), ZRN_Url::GetSchemeName(4));
    EXPECT_EQ(std::wstring(L""), ZRN_Url::GetSchemeName(5));
}

// Whatever changed a URL's components, GetParts answers as a parse of its text does.
TEST(UrlText, GetPartsFollowsTheTextWhateverChangedTheComponents) {
    LogCapture log;
    struct Case {
        const char* name;
        void (*change)(ZRN_Url& url);
    };
    const Case cases[] = {
        {"parsed", [](ZRN_Url&) {}},
        {"copied", [](ZRN_Url& url) { url = ZRN_Url(url); }},
        {"escape refused", [](ZRN_Url& url) { url.SetComponent(ZRN_Url::ZRN_URL_PART_PATH, L"/x", 9); }},
        {"parts refused", [](ZRN_Url& url) { url.SetParts(L"ftp", L"g", L"/p", nullptr, nullptr, 9); }},
        {"text that parses otherwise",
         [](ZRN_Url& url) { url.SetParts(L"http", L"h", L"a?b", nullptr, nullptr, ZRN_Url::ZRN_URL_ESCAPE_NONE); }},
        {"decode refused halfway",
         [](ZRN_Url& url) {
             url.SetText(L"http://h/a%20b?q=%zz");
             url.DecodeComponents();
         }},
        {"failed parse", [](ZRN_Url& url) { url.SetText(L" bad"); }},
        {"cleared", [](ZRN_Url& url) { url.Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_Url url(std::wstring(L"http://u@cam:8080/onvif/ptz?a=1#f"));
        c.change(url);
        std::wstring parsed[6];
        ZRN_UrlParser parser;
        const ZRN_Status expected = parser.Parse(url.GetText());
        if (expected == ZRN_STATUS_OK)
            parser.GetComponents(parsed[0], parsed[1], parsed[2], parsed[3], parsed[4], parsed[5]);
        std::wstring scheme, authority, path, query, fragment;
        EXPECT_EQ(expected, url.GetParts(&scheme, &authority, &path, &query, &fragment));
        EXPECT_EQ(parsed[0], scheme);
        EXPECT_EQ(parsed[2], authority);
        EXPECT_EQ(parsed[3], path);
        EXPECT_EQ(parsed[4], query);
        EXPECT_EQ(parsed[5], fragment);
    }
}

TEST(PercentEncoding, ClassesAndDecodeModes) {
    struct Case {
        const wchar_t* text;
        int32_t escape;
        const wchar_t* encoded;
    } encodes[] = {
        {L"a b#c", 1, L"a+b%23c"},
        {L"a b#c", 2, L"a%20b%23c"},
        {L"a:b@c/d", 3, L"a%3Ab%40c%2Fd"},
        // '%', '?' and '#' would end or change the user information; '+' reads as a blank in
        // a form.
        {L"50%off?#", 3, L"50%25off%3F%23"},
        {L"a+b c", 1, L"a%2Bb+c"},
        {L"a+b", 3, L"a+b"},
        {L"100%", 2, L"100%25"},
        {L"\u00e9", 2, L"%C3%A9"},
        {L"<>\"{}|\\^[]`\x7f\t", 2, L"%3C%3E%22%7B%7D%7C%5C%5E%5B%5D%60%7F%09"},
        {L"&=?+:@/;$,", 2, L"&=?+:@/;$,"},  // reserved characters are not unsafe
        {L"a b", 0, L"a b"},
    };
    for (const auto& c : encodes) {
        std::wstring text = c.text;
        EXPECT_EQ(ZRN_STATUS_OK, PercentEncode(text, c.escape));
        EXPECT_EQ(std::wstring(c.encoded), text) << Narrow(c.text) << " class " << c.escape;
    }
    std::wstring kept = L"abc";
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, PercentEncode(kept, 4));
    EXPECT_EQ(L"abc", kept);

    struct DecodeCase {
        const wchar_t* text;
        int32_t mode;
        ZRN_Status status;
        const wchar_t* decoded;  // the text itself when the decoding fails
    } decodes[] = {
        {L"a%2Bb+c", 1, ZRN_STATUS_OK, L"a+b c"},
        {L"a%2Bb+c", 2, ZRN_STATUS_OK, L"a+b+c"},
        {L"%C3%A9", 2, ZRN_STATUS_OK, L"\u00e9"},
        {L"%c3%a9x", 2, ZRN_STATUS_OK, L"\u00e9x"},
        {L"%E2%82%AC", 2, ZRN_STATUS_OK, L"\u20ac"},
        {L"abc%4", 2, ZRN_STATUS_INVALID_PARAMETER, L"abc%4"},
        {L"%G0", 2, ZRN_STATUS_INVALID_PARAMETER, L"%G0"},
        {L"%", 2, ZRN_STATUS_INVALID_PARAMETER, L"%"},
        {L"%C3x", 2, ZRN_STATUS_OPERATION_FAILED, L"%C3x"},     // a broken sequence
        {L"%C0%80", 2, ZRN_STATUS_OPERATION_FAILED, L"%C0%80"}, // overlong
        {L"caf\u00e9", 2, ZRN_STATUS_OK, L"caf\u00e9"},        // literal non-ASCII passes
    };
    for (const auto& c : decodes) {
        std::wstring text = c.text;
        EXPECT_EQ(c.status, PercentDecode(text, c.mode)) << Narrow(c.text);
        EXPECT_EQ(std::wstring(c.decoded), text) << Narrow(c.text);
    }
    // A zero byte right after a multi-byte sequence stays in the text.
    std::wstring zero = L"%C3%A9%00x";
    EXPECT_EQ(ZRN_STATUS_OK, PercentDecode(zero, 2));
    EXPECT_EQ(std::wstring(L"\u00e9") + L'\0' + L"x", zero);
    // Round trip of every class over text with non-ASCII characters, the escape character, a
    // plus sign and a zero character.
    for (int32_t escape = 1; escape <= 3; ++escape) {
        const std::wstring text = std::wstring(L"G\u00e4ste & 100% <x> \u20ac/:@ 1+1 #?") + L'\0' + L"end";
        std::wstring encoded = text;
        ASSERT_EQ(ZRN_STATUS_OK, PercentEncode(encoded, escape));
        for (wchar_t c : encoded) EXPECT_LT(c, 128);
        ASSERT_EQ(ZRN_STATUS_OK, PercentDecode(encoded, escape == 1 ? 1 : 2));
        EXPECT_EQ(text, encoded) << escape;
    }
}

TEST(UrlValidation, HostNamesAndIpv4Texts) {
    const std::pair<std::wstring, bool> names[] = {
        {L"cam-1.local", true},     {L"cam-1.local.", true},         {L"", true},
        {L"-cam.local", false},     {L"cam-.local", false},          {L"cam..local", false},
        {L".cam", false},           {std::wstring(63, L'a'), true}, {std::wstring(64, L'a'), false},
        {L"cam 1", false},          {L"cam_1", false},
    };
    for (const auto& n : names) {
        EXPECT_EQ(n.second ? ZRN_STATUS_OK : ZRN_STATUS_OPERATION_FAILED, ValidateHostName(n.first, false))
            << Narrow(n.first);
    }
    std::wstring longName;
    for (int i = 0; i < 64; ++i) longName += L"abc.";
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, ValidateHostName(longName, false));  // 256 characters
    EXPECT_EQ(ZRN_STATUS_OK, ValidateHostName(L"cam_1", true));
    EXPECT_EQ(ZRN_STATUS_OK, ValidateHostName("cam_1", true));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, ValidateHostName("cam_1", false));

    EXPECT_EQ(ZRN_STATUS_OK, ValidateIPv4Text(L"10.0.0.1", false));
    EXPECT_EQ(ZRN_STATUS_OK, ValidateIPv4Text(L"10.0.0.1;2", false));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, ValidateIPv4Text(L"10.0.0.1:80", false));
    EXPECT_EQ(ZRN_STATUS_OK, ValidateIPv4Text(L"10.0.0.1:80", true));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, ValidateIPv4Text(L"COM1", true));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ValidateIPv4Text(L"10.0.0", true));
    EXPECT_EQ(ZRN_STATUS_OK, ValidateIPv4Text("10.0.0.1"));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, ValidateIPv4Text("10.0.0.1:80"));
}

TEST(QueryStrings, NameValueListParseAndWrite) {
    ZRN_QueryString q;
    ASSERT_EQ(ZRN_STATUS_OK, q.Parse(L"a=1&&b&=x&c=d=e&a=2"));
    ASSERT_EQ(4u, q.GetCount());  // the empty pieces and the nameless pair are dropped
    EXPECT_EQ(L"1", q.Find(L"a")->second);
    EXPECT_EQ(L"", q.Find(L"b")->second);
    EXPECT_EQ(L"d=e", q.Find(L"c")->second);
    EXPECT_TRUE(q.Find(L"A") == q.End());
    q.SetValue(L"a", L"3");
    q.Remove(L"b");
    q.SetValue(L"z", L"");
    std::wstring out;
    q.Write(out);
    EXPECT_EQ(L"a=3&c=d=e&a=2&z", out);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, q.SetValue(nullptr, L"x"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, q.Remove(nullptr));
    EXPECT_EQ(ZRN_STATUS_OK, q.Remove(L"missing"));
}

TEST(QueryStrings, DeviceQueryNamesAndDefaults) {
    ZRN_QueryStringDevice q;
    ASSERT_EQ(ZRN_STATUS_OK, q.Parse(L"prot=ZOV&baud=deflist&byte=x&par=bad&stop=three&tms=abc"));
    EXPECT_EQ(-1, q.GetProtocol());
    EXPECT_EQ(-1, q.GetBaud());
    EXPECT_EQ(0u, q.GetByteSize());
    EXPECT_EQ(-1, q.GetParity());
    EXPECT_EQ(0, q.GetStopBits());
    EXPECT_EQ(0u, q.GetTms());
    ASSERT_EQ(ZRN_STATUS_OK, q.Parse(L"baud=def"));
    EXPECT_EQ(-1, q.GetBaud());
    EXPECT_EQ(8u, q.GetByteSize());
    EXPECT_EQ(0, q.GetParity());
    EXPECT_EQ(1, q.GetStopBits());
    ASSERT_EQ(ZRN_STATUS_OK, q.Parse(L"baud=eth&tran=tcp&prot=javelin&par=even&stop=onefive&tms=750&other=1"));
    EXPECT_EQ(1, q.GetBaud());
    EXPECT_EQ(1, q.GetTransport());
    EXPECT_EQ(14, q.GetProtocol());
    EXPECT_EQ(2, q.GetParity());
    EXPECT_EQ(2, q.GetStopBits());
    EXPECT_EQ(750u, q.GetTms());

    // Every protocol name both ways.
    for (int32_t p = 0; p <= 14; ++p) {
        const std::wstring name = ZRN_QueryStringDevice::GetProtocolName(p);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(p, ZRN_QueryStringDevice::GetProtocolNumber(name));
    }
    EXPECT_EQ(std::wstring(), ZRN_QueryStringDevice::GetProtocolName(15));

    ZRN_QueryStringDevice w;
    w.SetProtocol(99);  // no row: an empty value
    w.SetTransport(-1);
    w.SetTms(0);
    w.SetBaud(-1);
    w.SetParity(-1);
    w.SetStopBits(0);
    std::wstring out;
    w.Write(out);
    EXPECT_EQ(L"prot&baud=def", out);
}

TEST(UrlDeviceText, WritesDeviceUrls) {
    ZRN_Address eth;
    eth.Parse(L"10.0.0.5:55000");
    ZRN_UrlDevice url;
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(6, 0, L"Ethernet", &eth, 0, L"", L"", ZRN_Url::ZRN_URL_ESCAPE_TEXT));
    EXPECT_EQ(L"zovdev://eth@10.0.0.5:55000/?prot=cohu&tran=udp", url.GetText());
    ASSERT_EQ(ZRN_STATUS_OK,
              url.SetParts(6, 0, L"Ethernet", &eth, 500, L"Gate", L"00-11-22-33-44-55", ZRN_Url::ZRN_URL_ESCAPE_TEXT));
    EXPECT_EQ(L"zovdev://eth@10.0.0.5:55000/?prot=cohu&tran=udp&tms=500&devid=00-11-22-33-44-55&devdes=Gate",
              url.GetText());

    ZRN_Address com;
    com.Parse(L"COM3");
    com.SetDeviceId(2);
    com.SetBaudRate(9600);
    com.SetByteSize(8);
    com.SetParity(0);
    com.SetStopBits(1);
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(3, 2, L"COM3", &com, 0, L"", L"", ZRN_Url::ZRN_URL_ESCAPE_TEXT));
    EXPECT_EQ(L"zovdev://COM3@2/?prot=pelcod&tran=serial&baud=9600&byte=8&stop=one", url.GetText());

    // Not an address it knows: the authority stays empty.
    LogCapture log;
    ZRN_Address none;
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(0, 0, L"", &none, 0, L"", L"", 2));
    EXPECT_EQ(L"zovdev:///?prot=zov&tran=udp", url.GetText());
}

TEST(UrlDeviceText, ReadsDeviceUrls) {
    ZRN_UrlDevice url;
    ASSERT_EQ(ZRN_STATUS_OK, url.SetText(L"zovdev://COM3@2/?prot=pelcod"));
    int32_t protocol = 99, transport = 99;
    std::wstring link = L"unchanged";
    ZRN_Address address;
    uint32_t timeout = 99;
    std::wstring description, deviceId;
    ASSERT_EQ(ZRN_STATUS_OK, url.GetParts(&protocol, &transport, &link, &address, &timeout, &description, &deviceId));
    EXPECT_EQ(3, protocol);
    EXPECT_EQ(-1, transport);
    EXPECT_EQ(L"COM3", link);
    EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL, address.GetType());
    EXPECT_EQ(L"COM3", address.GetText());
    EXPECT_EQ(2, address.GetDeviceId());
    int32_t v;
    address.GetBaudRate(v);
    EXPECT_EQ(-1, v);
    address.GetByteSize(v);
    EXPECT_EQ(8, v);
    address.GetParity(v);
    EXPECT_EQ(0, v);
    address.GetStopBits(v);
    EXPECT_EQ(1, v);
    EXPECT_EQ(0u, timeout);

    ASSERT_EQ(ZRN_STATUS_OK, url.SetText(L"zovdev://eth@10.0.0.5;4/?prot=zov&tran=tcp"));
    ASSERT_EQ(ZRN_STATUS_OK, url.GetParts(&protocol, &transport, &link, &address, nullptr, nullptr, nullptr));
    EXPECT_EQ(L"Ethernet", link);
    EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_IPV4, address.GetType());
    EXPECT_EQ(4, address.GetDeviceId());
    EXPECT_EQ(0, protocol);
    EXPECT_EQ(1, transport);

    link = L"unchanged";
    ASSERT_EQ(ZRN_STATUS_OK, url.SetText(L"zovdev://10.0.0.5/"));
    ASSERT_EQ(ZRN_STATUS_OK, url.GetParts(&protocol, &transport, &link, &address, nullptr, nullptr, nullptr));
    EXPECT_EQ(L"unchanged", link);
    EXPECT_EQ(L"10.0.0.5", address.GetText());
    EXPECT_EQ(-1, protocol);
    EXPECT_EQ(-1, transport);

    // An address that does not parse makes the text unusable.
    LogCapture log;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, url.SetText(L"zovdev://eth@10.0.0.500/?prot=zov"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, url.SetText(L"zovdev://camera@1/?prot=zov"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, url.SetText(L"zovdev://host.name/"));
}

// Every field written is read back, free text with the query's own separators included.
TEST(UrlDeviceText, RoundTripsEveryField) {
    struct Case {
        const wchar_t* addressText;
        const wchar_t* link;
        int32_t protocol, transport;
        uint32_t timeout;
        const wchar_t* description;
        const wchar_t* deviceId;
        int32_t baud, bits, parity, stop;
    } cases[] = {
        {L"10.0.0.5:55000;3", L"Ethernet", 0, 1, 250, L"Gate & Yard = 2", L"00-11-22-33-44-55", 0, 0, 0, 0},
        {L"COM12", L"COM12", 14, 2, 0, L"100% <dome> #1", L"", 19200, 7, 2, 3},
        {L"/dev/ttyUSB0", L"/dev/ttyUSB0", 3, 2, 1000, L"plain", L"id=4&x", 2400, 8, 1, 2},
        {L"10.1.2.3", L"Ethernet", 12, 1, 0, L"K\u00fche \u20ac+", L"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.addressText));
        ZRN_Address address;
        ASSERT_EQ(ZRN_STATUS_OK, address.Parse(c.addressText));
        const bool serial = address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL;
        if (serial) {
            address.SetDeviceId(5);
            address.SetBaudRate(c.baud);
            address.SetByteSize(c.bits);
            address.SetParity(c.parity);
            address.SetStopBits(c.stop);
        }
        ZRN_UrlDevice written;
        ASSERT_EQ(ZRN_STATUS_OK, written.SetParts(c.protocol, c.transport, c.link, &address, c.timeout, c.description,
                                                  c.deviceId, ZRN_Url::ZRN_URL_ESCAPE_TEXT));
        for (wchar_t ch : written.GetText()) EXPECT_LT(ch, 128);
        ZRN_UrlDevice read;
        ASSERT_EQ(ZRN_STATUS_OK, read.SetText(written.GetText())) << Narrow(written.GetText());
        int32_t protocol, transport;
        uint32_t timeout;
        std::wstring link, description, deviceId;
        ZRN_Address back;
        ASSERT_EQ(ZRN_STATUS_OK, read.GetParts(&protocol, &transport, &link, &back, &timeout, &description, &deviceId));
        EXPECT_EQ(c.protocol, protocol);
        EXPECT_EQ(c.transport, transport);
        EXPECT_EQ(c.timeout, timeout);
        EXPECT_EQ(std::wstring(c.description), description);
        EXPECT_EQ(std::wstring(c.deviceId), deviceId);
        EXPECT_EQ(std::wstring(c.link), link);
        EXPECT_TRUE(back.IsEqual(address)) << Narrow(back.GetRawText());
    }
}

// What the device URL writer produces reads back to the same values, and a text whose address
// part does not fit its form is refused rather than read into values it cannot write.
TEST(UrlDeviceText, WhatIsWrittenReadsBackAndAddressesMustFitTheirForm) {
    struct Case {
        const wchar_t* addressText;
        const wchar_t* link;
        int32_t deviceId;
        const wchar_t* description;
    } cases[] = {
        {L"COM3", L"", 2, L"empty link name"},
        {L"COM3", L"COM3", -5, L"negative device id"},
        {L"/dev/ttyS0", L"/dev/ttyS0", 2147483647, L"largest device id"},
        {L"COM4", L"COM4", 7, L"%00"},
        {L"COM5", L"COM5", 1, L"zero "},  // with a zero character and more text after it
        {L"0.0.0.0", L"Ethernet", 1, L"any address"},
        {L"0.0.0.0:55000;16384", L"Ethernet", 16384, L"any address, port and id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.description));
        ZRN_Address address;
        ASSERT_EQ(ZRN_STATUS_OK, address.Parse(c.addressText));
        const bool serial = address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL;
        if (serial) address.SetDeviceId(c.deviceId);
        const std::wstring description = std::wcscmp(c.description, L"zero ") == 0
                                             ? std::wstring(L"zero ") + L'\0' + L" inside"
                                             : std::wstring(c.description);
        ZRN_UrlDevice written;
        ASSERT_EQ(ZRN_STATUS_OK, written.SetParts(3, serial ? 2 : 0, c.link, &address, 0, description, L"",
                                                  ZRN_Url::ZRN_URL_ESCAPE_TEXT));
        ZRN_UrlDevice read;
        ASSERT_EQ(ZRN_STATUS_OK, read.SetText(written.GetText())) << Narrow(written.GetText());
        std::wstring link, readDescription;
        ZRN_Address back;
        ASSERT_EQ(ZRN_STATUS_OK, read.GetParts(nullptr, nullptr, &link, &back, nullptr, &readDescription, nullptr));
        EXPECT_EQ(description, readDescription) << Narrow(written.GetText());
        EXPECT_EQ(back.GetType(), address.GetType()) << Narrow(written.GetText());
        EXPECT_EQ(back.GetText(), address.GetText()) << Narrow(written.GetText());
        EXPECT_EQ(back.GetDeviceId(), address.GetDeviceId()) << Narrow(written.GetText());
        EXPECT_EQ(back.GetPort(), address.GetPort()) << Narrow(written.GetText());
        EXPECT_EQ(link, serial ? address.GetText() : std::wstring(L"Ethernet"));
    }
    // "eth" names an Ethernet address, anything else a serial port.
    LogCapture log;
    ZRN_UrlDevice url;
    for (const wchar_t* text : {L"zovdev://eth@COM3/?prot=zov", L"zovdev://10.0.0.5@2/?prot=zov", L"zovdev://@2/?prot=zov"})
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, url.SetText(text)) << Narrow(text);
}

TEST(UrlFtpText, BuildsAndReadsSnapshotUrls) {
    std::wstring user = L"u", password, folder = L"snaps", file = L"a.jpg";
    int32_t port = 21;
    ZRN_UrlFtp url;
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(L"10.0.0.9", &port, &user, &password, &folder, &file, L""));
    EXPECT_EQ(L"ftp://u:@10.0.0.9/snaps/a.jpg", url.GetText());
    port = 2121;
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(L"10.0.0.9", &port, &user, &password, &folder, &file, L"freq=PT60S"));
    EXPECT_EQ(L"ftp://u:@10.0.0.9:2121/snaps/a.jpg?freq=PT60S", url.GetText());

    // Names are encoded in place; characters a file name cannot hold become '_'.
    user = L"op:1@x";
    password = L"p/w d";
    folder = L"up/../cam 1";
    file = L"s:n?.jpg";
    ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(L"h", nullptr, &user, &password, &folder, &file, L""));
    EXPECT_EQ(L"op%3A1%40x", user);
    EXPECT_EQ(L"ftp://op%3A1%40x:p%2Fw%20d@h/cam%201/s_n_.jpg", url.GetText());

    std::wstring host, u, p, f, n, q = L"kept?";
    int32_t readPort = 0;
    ASSERT_EQ(ZRN_STATUS_OK, url.GetParts(&host, &readPort, &u, &p, &f, &n, &q));
    EXPECT_EQ(L"h", host);
    EXPECT_EQ(21, readPort);
    EXPECT_EQ(L"op:1@x", u);
    EXPECT_EQ(L"p/w d", p);
    EXPECT_EQ(L"/cam 1", f);
    EXPECT_EQ(L"s_n_.jpg", n);
    EXPECT_EQ(L"", q);

    EXPECT_EQ(ZRN_STATUS_OK, url.SetText(L" not a url"));
}

// User names and passwords with the URL's own delimiters read back as written.
TEST(UrlFtpText, CredentialsWithDelimitersReadBackAsWritten) {
    struct Case {
        const wchar_t* user;
        const wchar_t* password;
    } cases[] = {
        {L"op", L"pa#ss"}, {L"op", L"50%off"}, {L"who?", L"a?b#c%d"}, {L"a+b", L"c+d e"}, {L"x@y:z", L"/p/"},
    };
    for (const Case& c : cases) {
        std::wstring user = c.user, password = c.password, folder = L"snaps", file = L"a.jpg";
        ZRN_UrlFtp url;
        ASSERT_EQ(ZRN_STATUS_OK, url.SetParts(L"10.0.0.9", nullptr, &user, &password, &folder, &file, L""));
        ZRN_UrlFtp read;
        read.SetText(url.GetText());
        std::wstring host, u, p;
        int32_t port = 0;
        ASSERT_EQ(ZRN_STATUS_OK, read.GetParts(&host, &port, &u, &p, nullptr, nullptr, nullptr)) << Narrow(url.GetText());
        EXPECT_EQ(L"10.0.0.9", host) << Narrow(url.GetText());
        EXPECT_EQ(21, port);
        EXPECT_EQ(std::wstring(c.user), u);
        EXPECT_EQ(std::wstring(c.password), p);
    }
}

TEST(UrlFtpText, AuthorityHelpers) {
    struct Case {
        const wchar_t* authority;
        const wchar_t *host, *user, *password;
        int32_t port;
    } cases[] = {
        {L"u:p@10.0.0.9:0x15", L"10.0.0.9", L"u", L"p", 21},
        {L"10.0.0.9:abc", L"10.0.0.9", L"(none)", L"", 99},
        {L"10.0.0.9:021", L"10.0.0.9", L"(none)", L"", 17},
        {L"a@h:2121", L"h", L"a", L"", 2121},
        {L":pw@h", L"h", L"", L"pw", 99},
        {L"h:70000", L"h", L"(none)", L"", 99},
    };
    for (const auto& c : cases) {
        std::wstring host, user = L"(none)", password = L"x";
        int32_t port = 0;
        ASSERT_EQ(ZRN_STATUS_OK, SplitAuthority(c.authority, &host, &port, &user, &password, c.port == 21 ? 21 : 99));
        EXPECT_EQ(std::wstring(c.host), host) << Narrow(c.authority);
        EXPECT_EQ(std::wstring(c.user), user) << Narrow(c.authority);
        EXPECT_EQ(std::wstring(c.password), password) << Narrow(c.authority);
        EXPECT_EQ(c.port, port) << Narrow(c.authority);
    }
    std::wstring out;
    int32_t port = 21;
    BuildAuthority(out, L"h", &port, L"", L"", 21);
    EXPECT_EQ(L"h", out);
    BuildAuthority(out, L"h", nullptr, L"", L"pw", 21);
    EXPECT_EQ(L":pw@h", out);
    port = 8021;
    BuildAuthority(out, L"h", &port, L"u", L"", 21);
    EXPECT_EQ(L"u:@h:8021", out);
}

}  // namespace

#include "comm/QueryStringFtpImageUpload.h"

namespace {

TEST(QueryStrings, SnapshotUploadQueryBothWays) {
    LogCapture log;
    ZRN_QueryStringFtpImageUpload q;
    ASSERT_EQ(ZRN_STATUS_OK, q.Parse(L"freq=PT60S&start=08:00:00Z&end=18:00:00.250Z&tod=true"));
    ZRN_Duration period;
    q.GetFrequency(period);
    EXPECT_EQ(60, period.m_seconds);
    EXPECT_EQ(0, period.m_minutes);
    ZRN_Timestamp start, end;
    q.GetStartTime(start);
    q.GetEndTime(end);
    EXPECT_EQ(8, start.m_hour);
    EXPECT_EQ(18, end.m_hour);
    EXPECT_EQ(250, end.m_millisecond);
    bool tod = false;
    q.GetTimeOfDay(tod);
    EXPECT_TRUE(tod);

    ASSERT_EQ(ZRN_STATUS_OK, q.Parse(L"tod=TRUE"));
    q.GetTimeOfDay(tod);
    EXPECT_FALSE(tod);
    q.GetStartTime(start);
    EXPECT_FALSE(start.IsTimeValid());  // unset by the reset

    EXPECT_NE(ZRN_STATUS_OK, q.Parse(L"freq=P1W"));
    EXPECT_NE(ZRN_STATUS_OK, q.Parse(L"start=8:00"));

    ZRN_QueryStringFtpImageUpload w;
    ZRN_Duration d;
    d.Set(1, 0, 30, 0, 1);
    ASSERT_EQ(ZRN_STATUS_OK, w.SetFrequency(d));
    ZRN_Timestamp t;
    t.SetTime(8, 5, 3, 7);
    ASSERT_EQ(ZRN_STATUS_OK, w.SetStartTime(t));
    w.SetTimeOfDay(true);
    w.SetTimeOfDay(false);
    w.SetTimeOfDay(true);
    std::wstring out;
    w.Write(out);
    EXPECT_EQ(L"freq=PT1H30S&start=08:05:03.007Z&tod=true", out);
    ZRN_Timestamp unset;
    EXPECT_NE(ZRN_STATUS_OK, w.SetEndTime(unset));
    ZRN_QueryStringFtpImageUpload back;
    ASSERT_EQ(ZRN_STATUS_OK, back.Parse(out));
    back.GetFrequency(period);
    EXPECT_TRUE(period == d);
}

}  // namespace
