// The WS-Discovery datagram codec and the WS-Addressing and WS-Discovery records it carries.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "SoapTestSupport.h"
#include "comm/MessageFactory.h"
#include "http/MessageWsDiscovery.h"
#include "http/SoapBodyWsDiscovery.h"
#include "http/WsAddressingHeaderExtension.h"
#include "http/WsDiscoveryHeaderExtension.h"

using namespace soaptest;

namespace {

// The length comes from GetByteCount and not from a terminator, so the copy holds exactly the
// bytes counted. With a count of zero, as BuildFailures expects after a refused build, the text is
// empty.
std::string RawText(ZRN_MessageWsDiscovery& message) {
    return std::string(reinterpret_cast<const char*>(message.GetRawBuffer()), message.GetByteCount());
}

// A message of a kind with a default record of that kind.
std::unique_ptr<ZRN_MessageWsDiscovery> MessageOfKind(int32_t kind) {
    auto message = std::make_unique<ZRN_MessageWsDiscovery>();
    ZRN_SoapBodyWsDiscovery& body = *message->GetBody();
    // The kind and its record are set separately: SetKind alone leaves the record pointer empty,
    // the state BuildFailures tests on purpose. The switch then fills the one pointer that belongs
    // to the kind, so a further kind needs its own case here or its message would be built without
    // a record.
    body.SetKind(kind);
    switch (kind) {
        case ZRN_SoapBodyWsDiscovery::ZRN_KIND_HELLO: CreateObject(body.m_hello); break;
        case ZRN_SoapBodyWsDiscovery::ZRN_KIND_BYE: CreateObject(body.m_bye); break;
        case ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE: CreateObject(body.m_probe); break;
        case ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE_MATCHES: CreateObject(body.m_probeMatches); break;
        case ZRN_SoapBodyWsDiscovery::ZRN_KIND_RESOLVE: CreateObject(body.m_resolve); break;
        case ZRN_SoapBodyWsDiscovery::ZRN_KIND_RESOLVE_MATCHES: CreateObject(body.m_resolveMatches); break;
        default: break;
    }
    return message;
}

ZRN_Status Parse(ZRN_MessageWsDiscovery& message, const std::string& xml) {
    // The load is checked with EXPECT because the gtest ASSERT macros need a function that returns
    // void. The status of the parse goes back to the caller, since several cases expect it to
    // fail.
    EXPECT_EQ(ZRN_STATUS_OK, message.SetRawBuffer(reinterpret_cast<const uint8_t*>(xml.data()),
                                                  static_cast<uint32_t>(xml.size())));
    return message.ParseRawReadBufferForARequest();
}

// The element declares its own prefix, so it can stand in an envelope that knows nothing of
// WS-Addressing. ReceivedDatagrams looks for its text, urn:x, in the addressing record after the
// parse.
const std::string kHeader = "<a:Action xmlns:a=\"" + kWsa + "\">urn:x</a:Action>";

}  // namespace

TEST(MessageWsDiscovery, TheFactoryCreatesItForItsIdAndReleaseDeletesIt) {
    // The rows must be registered before CreateMessage is called, because the factory finds the
    // class by its message id.
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageWsDiscovery::RegisterFactoryRows());
    ZRN_Message* message = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(nullptr, ZRN_MessageWsDiscovery::ZRN_MESSID_WS_DISCOVERY, message));
    ASSERT_NE(nullptr, dynamic_cast<ZRN_MessageWsDiscovery*>(message));
    EXPECT_TRUE(message->IsTextProtocol());
    // There is no pool for this message, so ReturnToPool declines and leaves the object alive;
    // Release is the call that ends it, and the pointer must not be used afterwards.
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, message->ReturnToPool());
    EXPECT_EQ(ZRN_STATUS_OK, message->Release());
}

TEST(MessageWsDiscovery, AppSequenceGoesWithTheAnnouncementsAndMatches) {
    // Hello, Bye and the two kinds of matches carry the sequence; Probe and Resolve, which ask a
    // question, do not.
    const struct {
        int32_t kind;
        bool appSequence;
    } cases[] = {
        {ZRN_SoapBodyWsDiscovery::ZRN_KIND_HELLO, true},          {ZRN_SoapBodyWsDiscovery::ZRN_KIND_BYE, true},
        {ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE, false},         {ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE_MATCHES, true},
        {ZRN_SoapBodyWsDiscovery::ZRN_KIND_RESOLVE, false},       {ZRN_SoapBodyWsDiscovery::ZRN_KIND_RESOLVE_MATCHES, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto message = MessageOfKind(c.kind);
        ZRN_MessageSequenceGenerator generator;
        // Two different numbers are used so that a swap of the attributes would show: 77 must come
        // out as InstanceId and 5 as MessageNumber.
        generator.m_word1 = 77;
        generator.m_counter = 5;
        message->SetSequenceGenerator(&generator);
        ASSERT_EQ(ZRN_STATUS_OK, message->GenerateRawSendBuffer());
        const std::string first = RawText(*message);
        EXPECT_EQ("", Lint(first)) << first;
        // The envelope must begin at offset 0, so an XML declaration written in front of it would
        // fail here.
        EXPECT_EQ(0u, first.find("<ns0:Envelope xmlns:ns0=\"" + kSoap + "\">")) << first;
        EXPECT_EQ(c.appSequence, Has(first, "AppSequence")) << first;
        if (!c.appSequence) continue;
        // An element without content may be written in the short form or with an end tag; both
        // mean the same in XML, so either is accepted.
        EXPECT_TRUE(Has(Plain(first), "<AppSequence xmlns:ns1=\"" + kWsd + "\" InstanceId=\"77\" MessageNumber=\"5\" />") ||
                    Has(Plain(first), "<AppSequence xmlns:ns1=\"" + kWsd + "\" InstanceId=\"77\" MessageNumber=\"5\"></AppSequence>"))
            << first;
        EXPECT_FALSE(Has(first, "SequenceId")) << first;
        // Building the same message again takes the next number from the generator: 5 in the first
        // datagram, 6 in this one. The test does not touch the counter in between, so the build
        // itself must advance it.
        ASSERT_EQ(ZRN_STATUS_OK, message->GenerateRawSendBuffer());
        EXPECT_TRUE(Has(RawText(*message), "MessageNumber=\"6\"")) << RawText(*message);
    }
}

TEST(MessageWsDiscovery, BuildFailures) {
    {
        SCOPED_TRACE("no kind");
        ZRN_MessageWsDiscovery message;
        EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, message.GenerateRawSendBuffer());
        EXPECT_EQ(0u, message.GetByteCount());
    }
    {
        SCOPED_TRACE("a kind without its record");
        ZRN_MessageWsDiscovery message;
        // Here the kind is known but m_resolve is still empty. The build must answer with a status
        // instead of following the empty pointer, and with another status than for a message
        // without a kind.
        message.GetBody()->SetKind(ZRN_SoapBodyWsDiscovery::ZRN_KIND_RESOLVE);
        EXPECT_EQ(ZRN_STATUS_INVALID_CALL, message.GenerateRawSendBuffer());
    }
    {
        SCOPED_TRACE("more than 4096 bytes");
        auto message = MessageOfKind(ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE);
        // One scope is 23 characters, so 300 of them make 6900 characters before separators and
        // envelope, well over the 4096 bytes allowed. The 100 left after the resize make 2300,
        // which fits and still exceeds the 2000 checked below.
        message->GetBody()->m_probe->m_Scopes.assign(300, L"onvif://www.onvif.org/x");
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, message->GenerateRawSendBuffer());
        EXPECT_EQ(0u, message->GetByteCount());
        // The same message is used again, which shows that a build refused for its size leaves it
        // in a state from which a smaller one succeeds.
        message->GetBody()->m_probe->m_Scopes.resize(100);
        EXPECT_EQ(ZRN_STATUS_OK, message->GenerateRawSendBuffer());
        EXPECT_GT(message->GetByteCount(), 2000u);
    }
}

TEST(MessageWsDiscovery, ReceivedDatagrams) {
    const std::string match = "<d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:%</a:Address></a:EndpointReference>"
                              "<d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>onvif://a</d:Scopes>"
                              "<d:XAddrs>http://10.0.0.%/onvif/device_service</d:XAddrs>"
                              "<d:MetadataVersion>%</d:MetadataVersion></d:ProbeMatch>";
    auto numbered = [&](char n) {
        std::string m = match;
        for (size_t at; (at = m.find('%')) != std::string::npos;) m[at] = n;
        return m;
    };
    // Between the matches stand an element of a foreign namespace and an unknown one of the
    // discovery namespace. The foreign one holds a ProbeMatch of its own, which must be skipped
    // along with its parent: if it were counted, the list would have four entries and not three.
    const std::string matches = "<d:ProbeMatches xmlns:d=\"" + kWsd + "\" xmlns:a=\"" + kWsa +
                                "\" xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">" + numbered('1') +
                                "<v:Vendor xmlns:v=\"urn:v\"><d:ProbeMatch/></v:Vendor>" + numbered('2') +
                                "<d:Unknown>x</d:Unknown>" + numbered('3') + "</d:ProbeMatches>";
    {
        SCOPED_TRACE("three matches in order, unknown elements between them skipped");
        ZRN_MessageWsDiscovery message;
        ASSERT_EQ(ZRN_STATUS_OK,
                  Parse(message, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Envelope(kHeader, matches)));
        ZRN_SoapBodyWsDiscovery& body = *message.GetBody();
        EXPECT_EQ(ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE_MATCHES, body.GetKind());
        ASSERT_TRUE(body.m_probeMatches);
        ASSERT_EQ(3u, body.m_probeMatches->m_ProbeMatch.size());
        int n = 1;
        for (const ZRN_WsDiscProbeMatchType* m : body.m_probeMatches->m_ProbeMatch) {
            ASSERT_TRUE(m->m_EndpointReference);
            EXPECT_EQ(L"urn:uuid:" + std::to_wstring(n), m->m_EndpointReference->m_Address);
            EXPECT_EQ(static_cast<uint32_t>(n), m->m_MetadataVersion);
            ASSERT_EQ(1u, m->m_Types.size());
            // The prefix dn is declared on ProbeMatches, outside the match, so the type's
            // namespace can be right only if the reader resolves prefixes through the enclosing
            // elements.
            EXPECT_EQ(L"http://www.onvif.org/ver10/network/wsdl", m->m_Types[0].GetNamespace());
            ++n;
        }
        EXPECT_EQ(L"urn:x", message.GetAddressing()->m_action);
    }
    const std::string probe = "<d:Probe xmlns:d=\"" + kWsd + "\"/>";
    // The header cases turn on who knows the entry. An unregistered namespace is passed over
    // unless the entry says mustUnderstand, while the registered discovery namespace takes an
    // empty AppSequence and refuses other elements. A fault is well formed but not handled by this
    // codec, hence its different status. The empty text is accepted by SetRawBuffer and fails in
    // the parse.
    const struct {
        const char* name;
        std::string xml;
        ZRN_Status status;
    } cases[] = {
        {"an unregistered entry without mustUnderstand", Envelope("<v:Entry xmlns:v=\"urn:v\"/>", probe), ZRN_STATUS_OK},
        {"an unregistered entry that must be understood",
         Envelope("<v:Entry xmlns:v=\"urn:v\" s:mustUnderstand=\"true\"/>", probe), ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a fault", Envelope("", "<s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code></s:Fault>"),
         ZRN_STATUS_NOT_IMPLEMENTED},
        {"an AppSequence holding an element",
         Envelope("<d:AppSequence xmlns:d=\"" + kWsd + "\" InstanceId=\"1\" MessageNumber=\"2\"><d:X/></d:AppSequence>",
                  probe),
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"another WS-Discovery header element", Envelope("<d:Types xmlns:d=\"" + kWsd + "\"/>", probe),
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"no XML", "not a datagram", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"nothing", "", ZRN_STATUS_FILE_INVALID_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_MessageWsDiscovery message;
        EXPECT_EQ(c.status, Parse(message, c.xml));
    }
}

TEST(WsDiscoveryRecords, WrittenAndReadBack) {
    {
        SCOPED_TRACE("a default Hello, and a 2004/08 endpoint reference");
        auto message = MessageOfKind(ZRN_SoapBodyWsDiscovery::ZRN_KIND_HELLO);
        ASSERT_EQ(ZRN_STATUS_OK, message->GenerateRawSendBuffer());
        const std::string plain = Plain(RawText(*message));
        // A default record is written in full: empty text gives empty elements, and
        // MetadataVersion appears as 0. What is left out is the endpoint reference, because its
        // pointer is empty; once the object is created below, its own empty children appear too.
        EXPECT_TRUE(Has(plain, "<Types></Types>\r\n         <Scopes MatchBy=\"\"></Scopes>\r\n         <XAddrs></XAddrs>\r\n"
                               "         <MetadataVersion>0</MetadataVersion>")) << plain;
        EXPECT_FALSE(Has(plain, "EndpointReference")) << plain;
        ASSERT_EQ(ZRN_STATUS_OK, CreateObject(message->GetBody()->m_hello->m_EndpointReference));
        ASSERT_EQ(ZRN_STATUS_OK, message->GenerateRawSendBuffer());
        EXPECT_TRUE(Has(Plain(RawText(*message)), "<Address></Address>\r\n            <PortType></PortType>\r\n"
                                                  "            <ServiceName PortName=\"\"></ServiceName>"))
            << RawText(*message);
    }
    const std::string d = "xmlns:d=\"" + kWsd + "\" xmlns:a=\"" + kWsa + "\"";
    {
        SCOPED_TRACE("a Bye without MetadataVersion, an AppSequence without SequenceId");
        ZRN_MessageWsDiscovery message;
        ASSERT_EQ(ZRN_STATUS_OK,
                  Parse(message, Envelope("<d:AppSequence " + d + " InstanceId=\"0x10\" MessageNumber=\"9\"/>",
                                          "<d:Bye " + d + "><a:EndpointReference><a:Address>urn:b</a:Address>"
                                          "<a:ServiceName PortName=\"p\" xmlns:q=\"urn:q\">q:Svc</a:ServiceName>"
                                          "</a:EndpointReference></d:Bye>")));
        ZRN_WsDiscAppSequenceType& app = *message.GetDiscoveryHeader()->m_appSequence;
        // The attribute was sent as 0x10, so the number is read as hexadecimal when it has that
        // prefix: 16, not 10 or 0.
        EXPECT_EQ(16u, app.m_InstanceId);
        EXPECT_EQ(9u, app.m_MessageNumber);
        EXPECT_FALSE(app.m_SequenceIdPresent);
        ZRN_WsDiscByeType& bye = *message.GetBody()->m_bye;
        // An optional element that was not received leaves its Present flag false. The writer goes
        // by these flags, which is why MetadataVersion and PortType must be missing from the text
        // built below.
        EXPECT_FALSE(bye.m_MetadataVersionPresent);
        EXPECT_FALSE(bye.m_EndpointReference->m_PortTypePresent);
        EXPECT_EQ(L"p", bye.m_EndpointReference->m_PortName);
        EXPECT_EQ(L"urn:q", bye.m_EndpointReference->m_ServiceName.GetNamespace());
        // This message was given no sequence generator, and a Bye carries an AppSequence. The flag
        // is therefore set before the build, which then goes out with the record the parse left.
        message.SetSequenceAssigned(true);
        ASSERT_EQ(ZRN_STATUS_OK, message.GenerateRawSendBuffer());
        const std::string plain = Plain(RawText(message));
        EXPECT_FALSE(Has(plain, "MetadataVersion")) << plain;
        EXPECT_FALSE(Has(plain, "PortType")) << plain;
        // Prefixes are not kept: q was received and ns3 is written. The declaration and the
        // content must change together, or the name would no longer belong to urn:q.
        EXPECT_TRUE(Has(plain, "<ServiceName xmlns:ns3=\"urn:q\" PortName=\"p\">ns3:Svc</ServiceName>")) << plain;
    }
    {
        SCOPED_TRACE("a Probe keeps its MatchBy rule exactly");
        ZRN_MessageWsDiscovery message;
        ASSERT_EQ(ZRN_STATUS_OK,
                  Parse(message, Envelope("", "<d:Probe " + d + "><d:Scopes MatchBy=\"http://x/rfc3986 \">"
                                              "onvif://www.onvif.org/type</d:Scopes></d:Probe>")));
        // The value ends in a blank that must survive both reading and writing. Trimming it would
        // change the rule into a different string.
        EXPECT_EQ(L"http://x/rfc3986 ", message.GetBody()->m_probe->m_MatchBy);
        ASSERT_EQ(ZRN_STATUS_OK, message.GenerateRawSendBuffer());
        EXPECT_TRUE(Has(Plain(RawText(message)), "<Scopes MatchBy=\"http://x/rfc3986 \">onvif://www.onvif.org/type</Scopes>"))
            << RawText(message);
    }
}
