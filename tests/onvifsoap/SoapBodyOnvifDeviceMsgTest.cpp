// The device messages' own rules: what a new message writes, how attribute-only capability
// classes read and write their attributes, which classes pass foreign children over and which
// refuse them, optional rows that follow their flags, and lists that append across reads.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "onvif/RecordToken.h"
#include "onvifsoap/DeviceMsgTestSupport.h"
#include "support/LogCapture.h"
#include "xml/NamespaceUris.h"

using namespace soaptest;
using namespace devicetest;
using Token = ZRN_TokenOnvifDeviceMsg;

namespace {

// ---- New messages, as written ----

struct WriteCase {
    const char* name;
    // Index into the token table. Create builds the message from it, and the class a row's fill
    // asks Get for has to belong to the same kind, so change the two together.
    int32_t kind;
    std::function<void(ZRN_SoapBodyOnvifDeviceMsg&)> fill;  // after the setter; may be null
    // Result expected from writing the document, not from Create, which has to succeed in each
    // case.
    ZRN_Status status;
    // A successful write has to match this text in full. A failed one only has to begin with it,
    // because the writer stops in the middle of the message.
    std::string body;  // the Body's content without prefixes; for a failure, what was written
};

TEST(SoapBodyOnvifDeviceMsg, EveryKindHasItsClassNamedAfterItsElement) {
    // One body object serves the whole loop, so each Create also has to replace the message of the
    // kind before it.
    ZRN_SoapBodyOnvifDeviceMsg body;
    ZRN_TokenOnvifDeviceMsg table;
    for (int32_t kind = 0; kind < Token::kKindCount; ++kind) {
        ASSERT_EQ(ZRN_STATUS_OK, body.Create(kind)) << kind;
        const ZRN_Record* message = body.GetMessage(kind);
        ASSERT_NE(nullptr, message);
        // The class name is a fixed prefix plus the element name from the table. For GetUsers this
        // gives ZRN_OnvifDeviceMsgGetUsers, so a row paired with the wrong class shows up here.
        EXPECT_EQ(std::wstring(L"ZRN_OnvifDeviceMsg") + table.GetName(kind), message->GetDescriptor()->m_name);
        EXPECT_EQ(kind, body.GetKind());
    }
    // Pins the size of the table. A new kind has to change this number, and one inserted in the
    // middle shifts the kinds after it, which SoapBodyOnvifDocumentsTest.cpp uses as plain
    // numbers.
    EXPECT_EQ(164, Token::kKindCount);
}

TEST(SoapBodyOnvifDeviceMsg, NewMessagesWriteTheirDefaults) {
    // Enumerations that were never set are written as three question marks. The expected texts
    // spell them ?\?\? because two question marks followed by < could be taken for a trigraph and
    // turned into a brace.
    const WriteCase cases[] = {
        {"a network capability writes its nine attributes in order", Token::kGetServiceCapabilitiesResponse,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto* m = b.Get<ZRN_OnvifDeviceMsgGetServiceCapabilitiesResponse>();
             // Owned children start out null and a null child writes no element. The capability
             // object therefore has to be created before its Network can be attached, and Security
             // and Misc stay out of the expected text.
             m->m_Capabilities.reset(new ZRN_OnvifDeviceMsgDeviceServiceCapabilities);
             // A new object writes its attributes even at false or 0, because their Present flags
             // start set. Reading is different: there an attribute that was not received has its
             // flag clear and is not written back.
             m->m_Capabilities->m_Network.reset(new ZRN_OnvifDeviceMsgNetworkCapabilities);
         },
         ZRN_STATUS_OK,
         "<GetServiceCapabilitiesResponse><Capabilities><Network IPFilter=\"false\" ZeroConfiguration=\"false\" "
         "IPVersion6=\"false\" DynDNS=\"false\" Dot11Configuration=\"false\" Dot1XConfigurations=\"0\" "
         "HostnameFromDHCP=\"false\" NTP=\"0\" DHCPv6=\"false\"/></Capabilities></GetServiceCapabilitiesResponse>"},
        {"attribute lists join with single blanks", Token::kGetServiceCapabilitiesResponse,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto* m = b.Get<ZRN_OnvifDeviceMsgGetServiceCapabilitiesResponse>();
             m->m_Capabilities.reset(new ZRN_OnvifDeviceMsgDeviceServiceCapabilities);
             m->m_Capabilities->m_Misc.reset(new ZRN_OnvifDeviceMsgMiscCapabilities);
             // The entries are joined into one attribute value with a single blank between them,
             // so an entry that held a blank itself could not be told from two entries.
             m->m_Capabilities->m_Misc->m_AuxiliaryCommands = {L"tt:Wiper|On", L"tt:Wiper|Off"};
         },
         ZRN_STATUS_OK,
         "<GetServiceCapabilitiesResponse><Capabilities><Misc AuxiliaryCommands=\"tt:Wiper|On tt:Wiper|Off\"/>"
         "</Capabilities></GetServiceCapabilitiesResponse>"},
        {"a service without capabilities and version", Token::kGetServicesResponse,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) { b.Get<ZRN_OnvifDeviceMsgGetServicesResponse>()->m_Service.Add(); },
         ZRN_STATUS_OK, "<GetServicesResponse><Service><Namespace/><XAddr/></Service></GetServicesResponse>"},
        {"StartFirmwareUpgradeResponse", Token::kStartFirmwareUpgradeResponse, nullptr, ZRN_STATUS_OK,
         "<StartFirmwareUpgradeResponse><UploadUri/><UploadDelay>PT0S</UploadDelay>"
         "<ExpectedDownTime>PT0S</ExpectedDownTime></StartFirmwareUpgradeResponse>"},
        {"SetSystemDateAndTime", Token::kSetSystemDateAndTime, nullptr, ZRN_STATUS_OK,
         "<SetSystemDateAndTime><DateTimeType>?\?\?</DateTimeType><DaylightSavings>false</DaylightSavings>"
         "</SetSystemDateAndTime>"},
        {"GetSystemUrisResponse", Token::kGetSystemUrisResponse, nullptr, ZRN_STATUS_OK,
         "<GetSystemUrisResponse><SupportInfoUri/><SystemBackupUri/>"
         "</GetSystemUrisResponse>"},
        {"UpgradeSystemFirmwareResponse", Token::kUpgradeSystemFirmwareResponse, nullptr, ZRN_STATUS_OK,
         "<UpgradeSystemFirmwareResponse><Message/></UpgradeSystemFirmwareResponse>"},
        {"SetDynamicDNS", Token::kSetDynamicDNS, nullptr, ZRN_STATUS_OK,
         "<SetDynamicDNS><Type>?\?\?</Type><Name/><TTL>PT0S</TTL></SetDynamicDNS>"},
        {"SetDynamicDNS without its optional rows", Token::kSetDynamicDNS,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto* m = b.Get<ZRN_OnvifDeviceMsgSetDynamicDNS>();
             // The number is an index into the names of the enumeration: 2 is written as
             // ServerUpdates. The row above leaves the type unset and gets question marks.
             m->m_Type = 2;
             // With the flags clear the two rows vanish. With them set, as in a new message, the
             // same empty values are written as an empty Name and a TTL of PT0S.
             m->m_NamePresent = m->m_TTLPresent = false;
         },
         ZRN_STATUS_OK, "<SetDynamicDNS><Type>ServerUpdates</Type></SetDynamicDNS>"},
        {"SendAuxiliaryCommandResponse", Token::kSendAuxiliaryCommandResponse, nullptr, ZRN_STATUS_OK,
         "<SendAuxiliaryCommandResponse><AuxiliaryCommandResponse/>"
         "</SendAuxiliaryCommandResponse>"},
        {"SendAuxiliaryCommandResponse with its flag clear", Token::kSendAuxiliaryCommandResponse,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             // Clearing the flag removes the child element altogether, whereas empty text with the
             // flag set still writes an empty element, as the row above shows.
             b.Get<ZRN_OnvifDeviceMsgSendAuxiliaryCommandResponse>()->m_AuxiliaryCommandResponsePresent = false;
         },
         ZRN_STATUS_OK, "<SendAuxiliaryCommandResponse/>"},
        {"SetDNS in table order", Token::kSetDNS,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             // The fields are filled with DNSManual first and SearchDomain second, yet
             // SearchDomain is written first. The order on the wire comes from the table and not
             // from the order of assignment.
             auto* m = b.Get<ZRN_OnvifDeviceMsgSetDNS>();
             // Index 0 is written as IPv4. The two address rows of a new item have their flags
             // set, so both appear as empty elements whatever the type is.
             m->m_DNSManual.Add()->m_Type = 0;
             m->m_SearchDomain = {L"a.example", L"b.example"};
         },
         ZRN_STATUS_OK,
         "<SetDNS><FromDHCP>false</FromDHCP><SearchDomain>a.example</SearchDomain><SearchDomain>b.example"
         "</SearchDomain><DNSManual><Type>IPv4</Type><IPv4Address/><IPv6Address/></DNSManual></SetDNS>"},
        {"CreateCertificate fails at its unset ValidNotBefore", Token::kCreateCertificate, nullptr,
         ZRN_STATUS_INVALID_CALL, "<CreateCertificate><CertificateID/><Subject/>"},
        {"CreateCertificate without its date-times", Token::kCreateCertificate,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto* m = b.Get<ZRN_OnvifDeviceMsgCreateCertificate>();
             // The flags of both date-times start set while their values are unset, and an unset
             // date-time cannot be written. A caller has to give the values or clear the flags,
             // otherwise the write ends with ZRN_STATUS_INVALID_CALL as in the row above.
             m->m_ValidNotBeforePresent = m->m_ValidNotAfterPresent = false;
         },
         ZRN_STATUS_OK, "<CreateCertificate><CertificateID/><Subject/></CreateCertificate>"},
        {"GetPkcs10Request", Token::kGetPkcs10Request, nullptr, ZRN_STATUS_OK,
         "<GetPkcs10Request><CertificateID/><Subject/></GetPkcs10Request>"},
        {"LoadCertificates names its items NVTCertificate", Token::kLoadCertificates,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             // The item element is spelled NVTCertificate in this message, while
             // GetCertificatesResponse refuses that spelling. The received cases further down
             // check both directions.
             b.Get<ZRN_OnvifDeviceMsgLoadCertificates>()->m_NVTCertificate.Add()->m_CertificateID = L"c1";
         },
         ZRN_STATUS_OK,
         "<LoadCertificates><NVTCertificate><CertificateID>c1</CertificateID></NVTCertificate></LoadCertificates>"},
        {"DeleteUsers keeps an empty name in its place", Token::kDeleteUsers,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) { b.Get<ZRN_OnvifDeviceMsgDeleteUsers>()->m_Username = {L"a", L"", L"c"}; },
         ZRN_STATUS_OK,
         "<DeleteUsers><Username>a</Username><Username/><Username>c</Username></DeleteUsers>"},
        {"SetRelayOutputState", Token::kSetRelayOutputState, nullptr, ZRN_STATUS_OK,
         "<SetRelayOutputState><RelayOutputToken/><LogicalState>?\?\?</LogicalState>"
         "</SetRelayOutputState>"},
        {"GetDot11StatusResponse", Token::kGetDot11StatusResponse, nullptr, ZRN_STATUS_OK, "<GetDot11StatusResponse/>"},
        {"GetDot11Capabilities", Token::kGetDot11Capabilities, nullptr, ZRN_STATUS_OK, "<GetDot11Capabilities/>"},
        {"GetUsersResponse", Token::kGetUsersResponse, nullptr, ZRN_STATUS_OK, "<GetUsersResponse/>"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before the message is created and written, so that the lines logged by a
        // failing write are caught.
        LogCapture log;
        ZRN_SoapDocument document;
        // The envelope takes the body and nothing is deleted here. The pointer is kept so that the
        // message can be created and filled in place, inside the document that is written
        // afterwards.
        auto* body = new ZRN_SoapBodyOnvifDeviceMsg;
        document.GetEnvelope().SetBody(body);
        ASSERT_EQ(ZRN_STATUS_OK, body->Create(c.kind));
        // Runs after Create because Get needs the message to exist already. A null fill leaves the
        // message at its defaults.
        if (c.fill) c.fill(*body);
        const std::string text = BodyText(document, c.status);
        if (c.status == ZRN_STATUS_OK) {
            EXPECT_EQ(c.body, text);
        } else {
            // Position 0 means the text starts with the expected part. What follows is left open,
            // since elements that were begun may or may not be closed after the failure.
            EXPECT_EQ(0u, text.find(c.body)) << text;
            // The failing row must not leave even its start tag behind: the value is checked
            // before the element is begun.
            EXPECT_EQ(std::string::npos, text.find("ValidNotBefore")) << text;
            // A failed write has to leave at least one log line; the wording is not fixed here.
            EXPECT_FALSE(log.Texts().empty());
        }
    }
}

// ---- Received messages ----

struct ReadCase {
    const char* name;
    // The message element as XML, mostly built by Element from a name and its content. Receive
    // puts it through a whole document.
    std::string message;
    // Expected result of receiving the message. A failure also has to leave a line in the log.
    ZRN_Status status;
    // Called after a failed read too, so it can look at what the message holds at that point.
    std::function<void(ZRN_SoapBodyOnvifDeviceMsg&)> check;  // may be null
    // Names are compared without prefixes, so a row says nothing here about the namespaces of the
    // written elements.
    std::string back;  // the Body written back, when not empty
};

TEST(SoapBodyOnvifDeviceMsg, ReceivedMessagesFollowTheirClassesRules) {
    // A foreign element with an attribute and a child of its own. Passing it over means skipping
    // the whole subtree, since stopping at the first end tag would leave the reader inside it.
    const std::string foreign = "<v:Tuning xmlns:v=\"urn:example:vendor\" level=\"3\"><v:Curve>0.5</v:Curve></v:Tuning>";
    // The text is pasted into the open tag as it stands. A row uses this to close the tag early:
    // NTP="1"></m:Network><m:Misc becomes a Network with separate start and end tags, followed by
    // an empty Misc.
    const auto network = [](const std::string& attributes) {
        return Element("GetServiceCapabilitiesResponse", "<m:Capabilities><m:Network " + attributes + "/></m:Capabilities>");
    };
    // Follows both owned pointers without a check, so it suits only rows whose message holds
    // Capabilities with a Network.
    const auto network_of = [](ZRN_SoapBodyOnvifDeviceMsg& b) -> ZRN_OnvifDeviceMsgNetworkCapabilities& {
        return *b.Get<ZRN_OnvifDeviceMsgGetServiceCapabilitiesResponse>()->m_Capabilities->m_Network;
    };
    const ReadCase cases[] = {
        {"IPFilter TRUE and NTP 2", network("IPFilter=\"TRUE\" NTP=\"2\""), ZRN_STATUS_OK,
         [&](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto& n = network_of(b);
             // A bool attribute accepts TRUE in capitals. A bool element does not: the
             // IncludeCapability and Enabled rows below read the same text as false.
             EXPECT_TRUE(n.m_IPFilter && n.m_IPFilterPresent);
             EXPECT_EQ(2, n.m_NTP);
             EXPECT_TRUE(n.m_NTPPresent);
             // None of these attributes was sent. Their flags have to be clear after the read,
             // although a new object starts with them set, otherwise the text written back would
             // grow by attributes the device never gave.
             EXPECT_FALSE(n.m_ZeroConfigurationPresent || n.m_DynDNSPresent || n.m_Dot1XConfigurationsPresent ||
                          n.m_DHCPv6Present);
         },
         "<GetServiceCapabilitiesResponse><Capabilities><Network IPFilter=\"true\" NTP=\"2\"/></Capabilities>"
         "</GetServiceCapabilitiesResponse>"},
        {"a bool attribute false is dropped, an int 0 kept", network("IPFilter=\"false\" NTP=\"0\" DynDNS=\"1\""),
         ZRN_STATUS_OK,
         [&](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto& n = network_of(b);
             // A received false leaves the flag clear, just like a missing attribute, so
             // IPFilter="false" is lost on the way back. An integer 0 keeps its flag and is
             // written again.
             EXPECT_FALSE(n.m_IPFilter || n.m_IPFilterPresent);
             // NTP comes before DynDNS in the input and after it in the expected text, because
             // attributes too are written in table order.
             EXPECT_TRUE(n.m_NTPPresent);
         },
         "<GetServiceCapabilitiesResponse><Capabilities><Network DynDNS=\"true\" NTP=\"0\"/></Capabilities>"
         "</GetServiceCapabilitiesResponse>"},
        {"a network capability with a child", Element("GetServiceCapabilitiesResponse",
                                                      "<m:Capabilities><m:Network><m:IPFilter/></m:Network></m:Capabilities>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr, ""},
        {"a network capability as start and end tag", network("NTP=\"1\"></m:Network><m:Misc"), ZRN_STATUS_OK,
         [&](ZRN_SoapBodyOnvifDeviceMsg& b) { EXPECT_EQ(1, network_of(b).m_NTP); }, ""},
        {"EAP methods between runs of blanks, an unknown attribute",
         Element("GetServiceCapabilitiesResponse",
                 "<m:Capabilities><m:Security TLS1.2=\"true\" X.509Token=\"True\" SupportedEAPMethods=\"13  25 \" "
                 "TLS1.3=\"true\"/></m:Capabilities>"),
         ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto& s = *b.Get<ZRN_OnvifDeviceMsgGetServiceCapabilitiesResponse>()->m_Capabilities->m_Security;
             // Runs of blanks count as one separator and a trailing blank adds nothing: "13  25 "
             // gives two entries, with no empty one between or after them.
             EXPECT_EQ((std::deque<std::wstring>{L"13", L"25"}), s.m_SupportedEAPMethods);
             // The dots of the attribute names TLS1.2 and X.509Token become underscores in the
             // members. On the wire the dots stay, as the expected text shows.
             EXPECT_TRUE(s.m_TLS1_2 && s.m_X_509Token && s.m_SupportedEAPMethodsPresent);
             // TLS1.0 was not sent, so its flag is clear. TLS1.3 was sent but is unknown to the
             // class: it is passed over without failing the read and is missing from the text
             // written back.
             EXPECT_FALSE(s.m_TLS1_0Present);
         },
         "<GetServiceCapabilitiesResponse><Capabilities><Security TLS1.2=\"true\" X.509Token=\"true\" "
         "SupportedEAPMethods=\"13 25\"/></Capabilities></GetServiceCapabilitiesResponse>"},
        {"EAP methods of blanks only", Element("GetServiceCapabilitiesResponse",
                                               "<m:Capabilities><m:Security SupportedEAPMethods=\"   \"/></m:Capabilities>"),
         ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto& s = *b.Get<ZRN_OnvifDeviceMsgGetServiceCapabilitiesResponse>()->m_Capabilities->m_Security;
             EXPECT_TRUE(s.m_SupportedEAPMethods.empty());
             // The flag records that the attribute was there, not that it held entries. An empty
             // list with the flag set is written back as an empty attribute instead of being
             // dropped.
             EXPECT_TRUE(s.m_SupportedEAPMethodsPresent);
         },
         "<GetServiceCapabilitiesResponse><Capabilities><Security SupportedEAPMethods=\"\"/></Capabilities>"
         "</GetServiceCapabilitiesResponse>"},
        {"two capabilities keep the second", Element("GetServiceCapabilitiesResponse",
                                                     "<m:Capabilities><m:Misc/></m:Capabilities><m:Capabilities/>"),
         ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto& c = b.Get<ZRN_OnvifDeviceMsgGetServiceCapabilitiesResponse>()->m_Capabilities;
             ASSERT_TRUE(c);
             // The second Capabilities element replaces the first as a whole. Misc came with the
             // first one, so a merge of the two would still show it here.
             EXPECT_FALSE(c->m_Misc);
         },
         ""},
        {"a service keeps its four rows and drops a foreign child",
         Element("GetServicesResponse",
                 "<m:Service><m:Namespace>urn:n</m:Namespace><m:XAddr>http://h/</m:XAddr><m:Capabilities><m:Any a=\"1\">"
                 "<m:More/></m:Any></m:Capabilities>" + foreign +
                     "<m:Version><tt:Major>2</tt:Major><tt:Minor>6</tt:Minor></m:Version></m:Service>"),
         ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto& s = *b.Get<ZRN_OnvifDeviceMsgGetServicesResponse>()->m_Service[0];
             EXPECT_EQ(L"urn:n", s.m_Namespace);
             // Version stands after the foreign child, so finding it proves that the skip ended at
             // the right tag. Capabilities is present too, but its content is not kept and it is
             // written back empty.
             ASSERT_TRUE(s.m_Capabilities && s.m_Version);
             EXPECT_EQ(6, s.m_Version->m_Minor);
         },
         "<GetServicesResponse><Service><Namespace>urn:n</Namespace><XAddr>http://h/</XAddr><Capabilities/>"
         "<Version><Major>2</Major><Minor>6</Minor></Version></Service></GetServicesResponse>"},
        {"IncludeCapability TRUE reads false", Element("GetServices", "<m:IncludeCapability>TRUE</m:IncludeCapability>"),
         ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) { EXPECT_FALSE(b.Get<ZRN_OnvifDeviceMsgGetServices>()->m_IncludeCapability); },
         ""},
        {"IncludeCapability 1 reads true", Element("GetServices", "<m:IncludeCapability>1</m:IncludeCapability>"),
         ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) { EXPECT_TRUE(b.Get<ZRN_OnvifDeviceMsgGetServices>()->m_IncludeCapability); },
         "<GetServices><IncludeCapability>true</IncludeCapability></GetServices>"},
        {"GetEndpointReferenceResponse skips foreign children",
         Element("GetEndpointReferenceResponse", foreign + "<m:GUID>urn:uuid:1</m:GUID>" + foreign), ZRN_STATUS_OK,
         nullptr, "<GetEndpointReferenceResponse><GUID>urn:uuid:1</GUID></GetEndpointReferenceResponse>"},
        {"GetWsdlUrlResponse refuses them", Element("GetWsdlUrlResponse", "<m:WsdlUrl>u</m:WsdlUrl>" + foreign),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr, ""},
        {"GetSystemUris refuses any child", Element("GetSystemUris", "<m:Extension/>"), ZRN_STATUS_FILE_INVALID_FORMAT,
         nullptr, ""},
        {"GetSystemUrisResponse with its log list only",
         Element("GetSystemUrisResponse", "<m:SystemLogUris><tt:SystemLog><tt:Type>System</tt:Type><tt:Uri>u</tt:Uri>"
                                          "</tt:SystemLog></m:SystemLogUris>"),
         ZRN_STATUS_OK, nullptr,
         "<GetSystemUrisResponse><SystemLogUris><SystemLog><Type>System</Type><Uri>u</Uri></SystemLog></SystemLogUris>"
         "</GetSystemUrisResponse>"},
        {"UpgradeSystemFirmwareResponse without Message", Element("UpgradeSystemFirmwareResponse", ""), ZRN_STATUS_OK,
         nullptr, "<UpgradeSystemFirmwareResponse/>"},
        {"SetDNS out of order is written in table order",
         Element("SetDNS", "<m:FromDHCP>true</m:FromDHCP><m:SearchDomain>one</m:SearchDomain><m:DNSManual><tt:Type>"
                           "IPv6</tt:Type></m:DNSManual><m:SearchDomain>two</m:SearchDomain>"),
         ZRN_STATUS_OK, nullptr,
         "<SetDNS><FromDHCP>true</FromDHCP><SearchDomain>one</SearchDomain><SearchDomain>two</SearchDomain>"
         "<DNSManual><Type>IPv6</Type></DNSManual></SetDNS>"},
        {"SetDynamicDNS without Name and TTL", Element("SetDynamicDNS", "<m:Type>noupdate</m:Type>"), ZRN_STATUS_OK,
         nullptr, "<SetDynamicDNS><Type>?\?\?</Type></SetDynamicDNS>"},
        {"SendAuxiliaryCommandResponse without its text", Element("SendAuxiliaryCommandResponse", ""), ZRN_STATUS_OK,
         nullptr, "<SendAuxiliaryCommandResponse/>"},
        {"CreateCertificate with its subject only", Element("CreateCertificate", "<m:Subject>CN=a</m:Subject>"),
         ZRN_STATUS_OK, nullptr, "<CreateCertificate><Subject>CN=a</Subject></CreateCertificate>"},
        {"CreateCertificate with a date that does not parse",
         Element("CreateCertificate", "<m:ValidNotBefore>yesterday</m:ValidNotBefore>"), ZRN_STATUS_INVALID_PARAMETER,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             // Reading fails on the text "yesterday", and the flag must not claim a value that was
             // not parsed. The flag starts set in a new message, so the read has to have cleared
             // it.
             EXPECT_FALSE(b.Get<ZRN_OnvifDeviceMsgCreateCertificate>()->m_ValidNotBeforePresent);
         },
         ""},
        {"NvtCertificate inside LoadCertificates", Element("LoadCertificates", "<m:NvtCertificate/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr, ""},
        {"NVTCertificate inside GetCertificatesResponse", Element("GetCertificatesResponse", "<m:NVTCertificate/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr, ""},
        {"GetDot11Capabilities skips any content",
         Element("GetDot11Capabilities", foreign + "<m:InterfaceToken>w</m:InterfaceToken><tt:SSID/>"), ZRN_STATUS_OK,
         nullptr, "<GetDot11Capabilities/>"},
        {"GetDot1XConfigurations refuses it", Element("GetDot1XConfigurations", foreign), ZRN_STATUS_FILE_INVALID_FORMAT,
         nullptr, ""},
        {"GetUsers as start and end tag", "<m:GetUsers xmlns:m=\"" + kDevice + "\"></m:GetUsers>", ZRN_STATUS_OK,
         nullptr, "<GetUsers/>"},
        {"a User in the schema namespace", Element("CreateUsers", "<tt:User><tt:Username>a</tt:Username></tt:User>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr, ""},
        {"users whose children are in the device service's namespace, as one camera answers",
         Element("GetUsersResponse", "<m:User><m:Username>admin</m:Username><m:Password>pw</m:Password>"
                                     "<m:UserLevel>Administrator</m:UserLevel></m:User><m:User><tt:Username>op"
                                     "</tt:Username><m:UserLevel>Operator</m:UserLevel></m:User>"),
         ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             const auto& users = b.Get<ZRN_OnvifDeviceMsgGetUsersResponse>()->m_User;
             ASSERT_EQ(2u, users.size());
             EXPECT_EQ(L"admin", users[0]->m_Username);
             EXPECT_EQ(L"pw", users[0]->m_Password);
             // The password is optional and its flag follows the input for each user separately:
             // set for the first, clear for the second, which came without one.
             EXPECT_TRUE(users[0]->m_PasswordPresent);
             // This user mixes the namespaces, with its name in the schema's and its level in the
             // device service's. The choice is made for each child and not once for the User.
             EXPECT_EQ(L"op", users[1]->m_Username);
             EXPECT_FALSE(users[1]->m_PasswordPresent);
             // Two different levels cannot both be the unset value. The text written back then
             // confirms which name each of them stands for.
             EXPECT_NE(users[0]->m_UserLevel, users[1]->m_UserLevel);
         },
         // Written back in the schema's namespace, as the standard gives them.
         "<GetUsersResponse><User><Username>admin</Username><Password>pw</Password><UserLevel>Administrator"
         "</UserLevel></User><User><Username>op</Username><UserLevel>Operator</UserLevel></User></GetUsersResponse>"},
        {"a second owned child replaces the first",
         Element("SetDot1XConfiguration",
                 "<m:Dot1XConfiguration><tt:Dot1XConfigurationToken>one</tt:Dot1XConfigurationToken></m:Dot1XConfiguration>"
                 "<m:Dot1XConfiguration><tt:Dot1XConfigurationToken>two</tt:Dot1XConfigurationToken></m:Dot1XConfiguration>"),
         ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             auto& c = b.Get<ZRN_OnvifDeviceMsgSetDot1XConfiguration>()->m_Dot1XConfiguration;
             ASSERT_TRUE(c);
             // A single owned child is replaced by a later one of the same name. Lists behave
             // differently and grow, as the NetworkInterfaces and User messages show.
             EXPECT_EQ(L"two", c->m_Dot1XConfigurationToken);
         },
         ""},
        {"a discovery mode", Element("SetDiscoveryMode", "<m:DiscoveryMode>NonDiscoverable</m:DiscoveryMode>"),
         ZRN_STATUS_OK, nullptr, "<SetDiscoveryMode><DiscoveryMode>NonDiscoverable</DiscoveryMode></SetDiscoveryMode>"},
        {"an empty discovery mode", Element("GetDiscoveryModeResponse", "<m:DiscoveryMode/>"), ZRN_STATUS_OK,
         [](ZRN_SoapBodyOnvifDeviceMsg& b) {
             // An empty element is accepted and leaves the enumeration at -1. An unknown name such
             // as noupdate is accepted as well, and is written back as question marks.
             EXPECT_EQ(-1, b.Get<ZRN_OnvifDeviceMsgGetDiscoveryModeResponse>()->m_DiscoveryMode);
         },
         ""},
        {"SetClientCertificateMode Enabled TRUE", Element("SetClientCertificateMode", "<m:Enabled>TRUE</m:Enabled>"),
         ZRN_STATUS_OK, nullptr, "<SetClientCertificateMode><Enabled>false</Enabled></SetClientCertificateMode>"},
        {"SetNetworkInterfaces without NetworkInterface", Element("SetNetworkInterfaces", ""), ZRN_STATUS_OK, nullptr,
         "<SetNetworkInterfaces><InterfaceToken/></SetNetworkInterfaces>"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ZRN_SoapDocument document;
        // Not an ASSERT, so the check and the text written back are still examined and a wrong
        // status shows up together with its effects.
        EXPECT_EQ(c.status, Receive(c.message, document));
        if (c.status != ZRN_STATUS_OK) {
            EXPECT_FALSE(log.Texts().empty());
        }
        // The body has to be there after a failure as well, since the row with the unparsable date
        // looks into its message.
        if (c.check) c.check(Body(document));
        if (!c.back.empty()) {
            EXPECT_EQ(c.back, BodyText(document));
        }
    }
}

// ---- Reading into a message that already holds values ----

const TokenTableEntry* MessageTable() {
    // The token keeps using the table after this function has returned, so the array is static.
    // The row with the null name ends it.
    static const TokenTableEntry table[] = {{L"Message", 0, &ZRN_NAMESPACE_ONVIF_DEVICE}, {nullptr, -1, nullptr}};
    return table;
}

// Reads an element "Message" of the device namespace into a message object.
ZRN_Status ReadInto(ZRN_Record& message, const std::string& content) {
    // Declares the prefixes m and tt that the contents passed in rely on. A content string with
    // any other prefix has to declare it itself.
    const std::string xml = "<m:Message xmlns:m=\"" + kDevice + "\" xmlns:tt=\"" + kSchema + "\">" + content + "</m:Message>";
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(xml.size());
    // A buffer that cannot be filled gives a status that none of the callers expects, so it cannot
    // pass for a result of the read.
    if (buffer.Write(xml.data(), length) != ZRN_STATUS_OK) return ZRN_STATUS_INTERNAL_ERROR;
    ZRN_XmlReader reader;
    ZRN_Status status = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (status != ZRN_STATUS_OK) return status;
    ZRN_RecordToken token(MessageTable());
    // The token has to stand on the Message element before the message takes over, because the
    // message reads from the reader's current position. Going around the envelope lets a caller
    // pass an object that already holds values.
    status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return status;
    return message.Read(reader, token);
}

TEST(SoapBodyOnvifDeviceMsg, ListsAppendAcrossReads) {
    ZRN_OnvifDeviceMsgSetNTP ntp;
    const std::string hosts = "<m:NTPManual><tt:Type>DNS</tt:Type><tt:DNSname>a</tt:DNSname></m:NTPManual>"
                              "<m:NTPManual><tt:Type>DNS</tt:Type><tt:DNSname>b</tt:DNSname></m:NTPManual>";
    ASSERT_EQ(ZRN_STATUS_OK, ReadInto(ntp, hosts));
    // The second read adds its two hosts to the two already there, which makes four, and index 3
    // is the second host of the second read. FromDHCP is a single value and is simply set.
    ASSERT_EQ(ZRN_STATUS_OK, ReadInto(ntp, "<m:FromDHCP>true</m:FromDHCP>" + hosts));
    ASSERT_EQ(4u, ntp.m_NTPManual.size());
    EXPECT_EQ(L"b", ntp.m_NTPManual[3]->m_DNSname);
    EXPECT_TRUE(ntp.m_FromDHCP);

    ZRN_OnvifDeviceMsgCreateUsers users;
    users.m_User.Add()->m_Username = L"old1";
    users.m_User.Add()->m_Username = L"old2";
    // Three User elements follow two existing users, which makes five. The received ones start at
    // index 2, and an empty User still adds an item.
    ASSERT_EQ(ZRN_STATUS_OK, ReadInto(users, "<m:User><tt:Username>n1</tt:Username><tt:UserLevel>User</tt:UserLevel>"
                                             "</m:User><m:User/><m:User/>"));
    ASSERT_EQ(5u, users.m_User.size());
    EXPECT_EQ(L"old1", users.m_User[0]->m_Username);
    EXPECT_EQ(L"n1", users.m_User[2]->m_Username);

    ZRN_OnvifDeviceMsgDeleteDot1XConfiguration remove;
    remove.m_Dot1XConfigurationToken = {L"t1", L"t2"};
    ASSERT_EQ(ZRN_STATUS_OK, ReadInto(remove, "<m:Dot1XConfigurationToken>t1</m:Dot1XConfigurationToken>"
                                              "<m:Dot1XConfigurationToken>t2</m:Dot1XConfigurationToken>"));
    // Lists of plain text append in the same way and do not look for duplicates, so t1 and t2
    // appear twice. A caller who reuses an object has to clear its lists first.
    EXPECT_EQ((std::vector<std::wstring>{L"t1", L"t2", L"t1", L"t2"}), remove.m_Dot1XConfigurationToken);

    // A failure keeps what was read before it.
    ZRN_OnvifDeviceMsgRemoveScopesResponse removed;
    EXPECT_EQ(ZRN_STATUS_FILE_INVALID_FORMAT,
              ReadInto(removed, "<m:ScopeItem>s1</m:ScopeItem><m:ScopeItem>s2</m:ScopeItem><m:Scopes>x</m:Scopes>"));
    // The third element is unknown to this message and ends the read. The two items before it
    // stay, so a failed status does not mean an untouched object.
    EXPECT_EQ((std::vector<std::wstring>{L"s1", L"s2"}), removed.m_ScopeItem);
}

}  // namespace

namespace {

// Passwords and private keys that a caller sends travel in the message, and no log line of a
// read or a write shows them, also when the read fails right after them.
TEST(SoapBodyOnvifDeviceMsg, SecretsStayOutOfTheLog) {
    // Both secret values contain the word Secret, so one search over the log lines covers the
    // password and the key.
    const std::string user = "<m:User><tt:Username>installer</tt:Username><tt:Password>pw-Secret-1</tt:Password>"
                             "<tt:UserLevel>Operator</tt:UserLevel></m:User>";
    const std::string key = "<m:CertificateWithPrivateKey><tt:CertificateID>c1</tt:CertificateID><tt:PrivateKey>"
                            "<tt:Data>key-Secret-2</tt:Data></tt:PrivateKey></m:CertificateWithPrivateKey>";
    const struct {
        std::string message;
        ZRN_Status status;
    } cases[] = {
        {Element("CreateUsers", user), ZRN_STATUS_OK},
        {Element("CreateUsers", user + "<m:Password>pw-Secret-1</m:Password>"), ZRN_STATUS_FILE_INVALID_FORMAT},
        {Element("LoadCertificateWithPrivateKey", key), ZRN_STATUS_OK},
        {Element("LoadCertificateWithPrivateKey",
                 "<m:CertificateWithPrivateKey><tt:PrivateKey><tt:Data>key-Secret-2</tt:Data><tt:Data2>key-Secret-2"
                 "</tt:Data2></tt:PrivateKey></m:CertificateWithPrivateKey>"),
         ZRN_STATUS_FILE_INVALID_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        ZRN_SoapDocument document;
        EXPECT_EQ(c.status, Receive(c.message, document));
        if (c.status == ZRN_STATUS_OK) {
            const std::string text = BodyText(document);
            // The secret must reach the written message. Without this check the test would also
            // pass if the value were dropped while reading.
            EXPECT_TRUE(text.find("pw-Secret-1") != std::string::npos || text.find("key-Secret-2") != std::string::npos)
                << text;
        } else {
            // Makes sure the search below has lines to look at. In these rows the read fails right
            // after the secret, when an error line could most easily quote it.
            EXPECT_FALSE(log.Texts().empty());
        }
        // The capture spans the read and, for messages that were accepted, the write as well, so
        // lines of both are searched.
        for (const std::wstring& line : log.Texts()) {
            EXPECT_EQ(std::wstring::npos, line.find(L"Secret")) << ZRN_WideToUtf8(line);
        }
    }
    const ZRN_RecordDescriptor& users = ZRN_OnvifUser::s_descriptor;
    EXPECT_TRUE(users.IsSecret(L"Password"));
    // The mark is on PrivateKey as a whole, while the value sits one level deeper, in its Data
    // child. The rows above check that the nested value stays out of the log too.
    EXPECT_TRUE(ZRN_OnvifCertificateWithPrivateKey::s_descriptor.IsSecret(L"PrivateKey"));
}

}  // namespace
