// The media service body: its kind table, reading a Body's message into its kind and writing the
// current one, the shapes of the message families, and what a new or a read message writes back.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "onvif/RecordCatalogue.h"
#include "onvifsoap/MediaMsgTestSupport.h"
#include "support/LogCapture.h"

using namespace soaptest;
using namespace mediatest;
using devicetest::BodyText;

namespace {

using Token = ZRN_TokenOnvifMediaMsg;

// The sampled kinds pin names to their numbers, because the other tests here state many kinds as
// bare numbers. The loop then checks rules that hold for the whole table, so a row inserted or
// dropped in the middle shows up as a shifted name or a broken request and response pair.
TEST(SoapBodyOnvifMediaMsg, KindTableOrderAndNamespace) {
    // Kinds run from 0 to 141, so 142 is both the count and the first number that Create refuses
    // in the held-messages test.
    EXPECT_EQ(142, Token::kKindCount);
    const struct {
        int32_t kind;
        const wchar_t* name;
    } rows[] = {
        {0, L"GetServiceCapabilities"},
        {12, L"GetProfiles"},
        {13, L"GetProfilesResponse"},
        {14, L"AddVideoEncoderConfiguration"},
        {16, L"AddVideoSourceConfiguration"},
        {50, L"DeleteProfile"},
        {51, L"DeleteProfileResponse"},
        {52, L"GetVideoSourceConfigurations"},
        {68, L"GetVideoSourceConfiguration"},
        {84, L"GetCompatibleVideoEncoderConfigurations"},
        {86, L"GetCompatibleVideoSourceConfigurations"},
        {100, L"SetVideoSourceConfiguration"},
        {102, L"SetVideoEncoderConfiguration"},
        {116, L"GetVideoSourceConfigurationOptions"},
        {118, L"GetVideoEncoderConfigurationOptions"},
        {124, L"GetMetadataConfigurationOptions"},
        {130, L"GetGuaranteedNumberOfVideoEncoderInstances"},
        {131, L"GetGuaranteedNumberOfVideoEncoderInstancesResponse"},
        {132, L"GetStreamUri"},
        {141, L"GetSnapshotUriResponse"},
    };
    Token token;
    // The kind is streamed into the failure text, since the name alone would not tell which number
    // moved.
    for (const auto& row : rows) EXPECT_STREQ(row.name, token.GetName(row.kind)) << row.kind;
    // Requests and responses alternate, every row in the media namespace, and the table ends after 142.
    const TokenTableEntry* table = token.GetTokenTable();
    // An even kind is a request and the odd kind after it is its response: 12 is GetProfiles and
    // 13 is GetProfilesResponse.
    for (int32_t kind = 0; kind < Token::kKindCount; ++kind) {
        const std::wstring name = table[kind].m_name;
        // The length test comes first because size() - 8 is unsigned: for a shorter name it would
        // wrap to a huge position and compare would throw. For GetProfiles, 11 characters long,
        // the last 8 are compared and differ, so it counts as a request.
        const bool response = name.size() > 8 && name.compare(name.size() - 8, 8, L"Response") == 0;
        EXPECT_EQ(kind % 2 == 1, response) << kind;
        // Parity alone would accept a response placed after the wrong request, so the name is also
        // rebuilt from the row before. Kind 0 is even, which keeps the index kind - 1 from going
        // below zero.
        if (kind % 2 == 1) {
            EXPECT_EQ(std::wstring(table[kind - 1].m_name) + L"Response", name);
        }
        // This one is an ASSERT because the next line dereferences the pointer; with an EXPECT a
        // missing namespace would crash the run.
        ASSERT_NE(nullptr, table[kind].m_namespace);
        EXPECT_EQ(L"http://www.onvif.org/ver10/media/wsdl", *table[kind].m_namespace);
        EXPECT_NE(nullptr, Token::GetKind(kind)) << kind;
    }
    // The table has one entry more than there are kinds. Its null name marks the end for code that
    // walks the table without knowing the count.
    EXPECT_EQ(nullptr, table[Token::kKindCount].m_name);
}

// The class count is made up of 142 message classes, one for each kind, and 3 capability classes.
// A new message class therefore changes the kind count, the catalogue count and the total at the
// end of this test together.
TEST(SoapBodyOnvifMediaMsg, CatalogueHoldsEveryMessageClassAndTheCapabilityTypes) {
    const ZRN_RecordCatalogue& catalogue = GetRecordCatalogueOnvifMediaMsg();
    // Both counts are ASSERTs, since the lines below index the token table at 0 and walk the class
    // array by its count.
    ASSERT_EQ(145u, catalogue.m_classCount);
    ASSERT_EQ(1u, catalogue.m_tableCount);
    EXPECT_STREQ(L"ZRN_TokenOnvifMediaMsg", catalogue.m_tables[0].m_name);
    // Each kind's class is named after its element and sits in the catalogue; the three capability
    // types are the only other classes, and the only ones that skip foreign children.
    Token token;
    // Counts classes that belong to a kind, not kinds that have a class. Two kinds sharing one
    // class would leave the total short of 142.
    size_t kinds = 0;
    for (size_t i = 0; i < catalogue.m_classCount; ++i) {
        const ZRN_RecordDescriptor* d = catalogue.m_classes[i];
        const std::wstring name = d->m_name;
        bool isKind = false;
        for (int32_t kind = 0; kind < Token::kKindCount; ++kind) {
            // The match is by descriptor address, so the table and the catalogue must point at the
            // same object; an equal name on another descriptor does not count. The name is checked
            // only after that: the descriptor of kind 12 has to be called
            // ZRN_OnvifMediaMsgGetProfiles.
            if (catalogue.m_tables[0].m_kinds[kind] == d) {
                EXPECT_EQ(std::wstring(L"ZRN_OnvifMediaMsg") + token.GetName(kind), name);
                isKind = true;
            }
        }
        kinds += isKind ? 1 : 0;
        const bool capability = name == L"ZRN_OnvifMediaMsgCapabilities" ||
                                name == L"ZRN_OnvifMediaMsgProfileCapabilities" ||
                                name == L"ZRN_OnvifMediaMsgStreamingCapabilities";
        // Two bools that must differ act as an exclusive or. A class that is neither a message nor
        // one of the three capability types fails here, and so would one that is both.
        EXPECT_NE(isKind, capability) << ZRN_WideToUtf8(name);
        // Skipping decides what an unknown child does to a read: a skipping class passes over it,
        // while the message classes answer with ZRN_STATUS_FILE_INVALID_FORMAT. The capability and
        // family tests below show both results.
        EXPECT_EQ(capability, d->IsSkipping()) << ZRN_WideToUtf8(name);
    }
    EXPECT_EQ(142u, kinds);
}

// A body can hold messages of several kinds at once, but it has a single current kind, and that is
// the one it writes. The test follows the current kind from -1 through 0 to 13 and checks at each
// change what is still held.
TEST(SoapBodyOnvifMediaMsg, NewBodyKindsAndHeldMessages) {
    ZRN_SoapDocument document;
    // The test never deletes the body after handing it to SetBody. The raw pointer is kept only to
    // reach the typed calls and is used while the document is alive.
    auto* body = new ZRN_SoapBodyOnvifMediaMsg;
    document.GetEnvelope().SetBody(body);
    EXPECT_EQ("", BodyText(document));  // a new body writes nothing
    // A kind of -1 means that there is no current message. Zero could not serve for this, as it is
    // the kind of GetServiceCapabilities.
    EXPECT_EQ(-1, body->GetKind());

    // Kind 12 is created before kind 0 so that the later call has to take over as current. If the
    // body wrote what was created first, or the highest kind, the text check below would see
    // GetProfiles.
    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGetProfiles());
    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGetServiceCapabilities());
    // Get finds a held message by its class even when another kind is current, so a non-null
    // result says nothing about what will be written.
    EXPECT_NE(nullptr, body->Get<ZRN_OnvifMediaMsgGetProfiles>());
    EXPECT_EQ(0, body->GetKind());
    EXPECT_EQ("<GetServiceCapabilities/>", BodyText(document));

    // Reading a response leaves the request held and makes the response current.
    ZRN_Record* request = body->GetMessage(12);
    // The read goes into the same document and so into the same body. The pointer taken before it
    // is compared afterwards, which shows that the request object itself was kept and not replaced
    // by a new one.
    ASSERT_EQ(ZRN_STATUS_OK, Receive(Element("GetProfilesResponse", ""), document));
    EXPECT_EQ(13, body->GetKind());
    EXPECT_EQ(request, body->GetMessage(12));
    EXPECT_EQ("<GetProfilesResponse/>", BodyText(document));

    LogCapture log;
    // 142 is the first number past the table. The refused call must leave the current kind at 13,
    // so a caller can go on using the body after the error.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, body->Create(142));
    EXPECT_EQ(13, body->GetKind());
}

// One message element read through the envelope: the status, the kind, and what the body then
// writes (empty: not checked).
struct ReadCase {
    // Goes into the trace of each check, so a failure names the case and not just a position in
    // the array.
    const char* name;
    // The XML that goes inside the Body. An empty string gives a Body without a message.
    std::string message;
    ZRN_Status status;
    // Checked after failed reads too. It is -1 when the element itself was not accepted as a
    // message, and the kind of the element when the element was accepted but its content was
    // refused.
    int32_t kind;
    // The expected text has no prefixes, no namespace declarations and no white space between
    // elements. The cases that expect a failure leave it empty.
    std::string written;
};

// The count is a parameter because the array arrives as a plain pointer, from which its length can
// no longer be found.
void RunReadCases(const ReadCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ReadCase& c = cases[i];
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Each case gets its own document, so a message held from an earlier case cannot hide a
        // read that did nothing.
        ZRN_SoapDocument document;
        // The lambda joins the captured log texts into the failure message. The macro evaluates
        // what is streamed into it only when the check fails, so passing cases do not pay for it.
        EXPECT_EQ(c.status, Receive(c.message, document)) << [&] { std::string all; for (const auto& t : log.Texts()) all += ZRN_WideToUtf8(t) + "\n"; return all; }();
        // This stays outside the status test on purpose: the kind left by a failed read is part of
        // what the cases state.
        EXPECT_EQ(c.kind, Body(document).GetKind());
        // A failed read must also leave at least one log text; the wording is not compared.
        if (c.status != ZRN_STATUS_OK) {
            EXPECT_FALSE(log.Texts().empty());
        }
        if (!c.written.empty()) {
            EXPECT_EQ(c.written, BodyText(document));
        }
    }
}

// Wraps content in a Capabilities element inside its response. Attributes are given as ready XML
// text, and the separating blank is added only when there are any.
std::string Caps(const std::string& content, const std::string& attributes = "") {
    return Element("GetServiceCapabilitiesResponse",
                   "<m:Capabilities" + (attributes.empty() ? "" : " " + attributes) + ">" + content + "</m:Capabilities>");
}

// Two configurations built here differ in their Name alone, so the name that is written back tells
// which one the message kept.
std::string SourceConfiguration(const std::string& name) {
    return "<tt:Name>" + name + "</tt:Name><tt:UseCount>1</tt:UseCount><tt:SourceToken>vs0</tt:SourceToken>";
}

// A message is found by local name and namespace together. GetServiceCapabilities in the device
// namespace is refused although the media table has the same name at kind 0. The refused cases end
// with kind -1, unlike a known message with bad content, which keeps its own kind.
TEST(SoapBodyOnvifMediaMsg, BodyElementsThatAreNoMediaMessage) {
    const ReadCase cases[] = {
        {"GetServiceCapabilities of the device service",
         "<d:GetServiceCapabilities xmlns:d=\"http://www.onvif.org/ver10/device/wsdl\"/>", ZRN_STATUS_SOAP_INVALID_METHOD,
         -1, ""},
        {"a SOAP Fault",
         "<env:Fault xmlns:env=\"" + kSoap + "\"><env:Code><env:Value>env:Receiver</env:Value></env:Code></env:Fault>",
         ZRN_STATUS_SOAP_INVALID_METHOD, -1, ""},
        {"a Body without a message", "", ZRN_STATUS_SOAP_INVALID_METHOD, -1, ""},
        {"an empty GetProfiles", Element("GetProfiles", ""), ZRN_STATUS_OK, 12, "<GetProfiles/>"},
        {"a GetProfiles start tag and end tag", Element("GetProfiles", " "), ZRN_STATUS_OK, 12, "<GetProfiles/>"},
    };
    RunReadCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Writing does not echo the input but builds the text from the values that were read. That is why
// spelling, order, unknown attributes and foreign children in these cases do not come back.
TEST(SoapBodyOnvifMediaMsg, CapabilityAttributesAndForeignContent) {
    // TRUE and 1 both come back as true, and 0x10 comes back as 16. An attribute read as false is
    // left out, whereas a newly created object writes it as false. ProfileCapabilities is written
    // before StreamingCapabilities even when it was read after it. Of two ProfileCapabilities with
    // 2 and 9 the second wins. The last case shows the limit of skipping: Extension stands
    // directly under the response, which is not a skipping class, so the read fails with kind 1.
    const ReadCase cases[] = {
        {"RTP_TCP alone, as TRUE", Caps("<m:StreamingCapabilities RTP_TCP=\"TRUE\"/>"), ZRN_STATUS_OK, 1,
         "<GetServiceCapabilitiesResponse><Capabilities><StreamingCapabilities RTP_TCP=\"true\"/></Capabilities>"
         "</GetServiceCapabilitiesResponse>"},
        {"RTPMulticast false is not written back",
         Caps("<m:StreamingCapabilities RTPMulticast=\"false\" RTP_RTSP_TCP=\"1\" Future=\"x\"/>"), ZRN_STATUS_OK, 1,
         "<GetServiceCapabilitiesResponse><Capabilities><StreamingCapabilities RTP_RTSP_TCP=\"true\"/></Capabilities>"
         "</GetServiceCapabilitiesResponse>"},
        {"a number of profiles in hexadecimal",
         Caps("<m:ProfileCapabilities MaximumNumberOfProfiles=\"0x10\"/>", "SnapshotUri=\"true\""), ZRN_STATUS_OK, 1,
         "<GetServiceCapabilitiesResponse><Capabilities SnapshotUri=\"true\"><ProfileCapabilities "
         "MaximumNumberOfProfiles=\"16\"/></Capabilities></GetServiceCapabilitiesResponse>"},
        {"no number of profiles, nested content passed over",
         Caps("<m:ProfileCapabilities>text<v:Limit><v:Of>3</v:Of></v:Limit></m:ProfileCapabilities>"), ZRN_STATUS_OK, 1,
         "<GetServiceCapabilitiesResponse><Capabilities><ProfileCapabilities/></Capabilities>"
         "</GetServiceCapabilitiesResponse>"},
        {"a foreign child, then streaming before profile capabilities",
         Caps("<v:Tuning level=\"3\"><v:Curve/></v:Tuning><m:StreamingCapabilities NonAggregateControl=\"true\"/>"
              "<m:ProfileCapabilities MaximumNumberOfProfiles=\"4\"/><m:Rotation>true</m:Rotation>",
              "Rotation=\"true\""),
         ZRN_STATUS_OK, 1,
         "<GetServiceCapabilitiesResponse><Capabilities Rotation=\"true\"><ProfileCapabilities "
         "MaximumNumberOfProfiles=\"4\"/><StreamingCapabilities NonAggregateControl=\"true\"/></Capabilities>"
         "</GetServiceCapabilitiesResponse>"},
        {"two profile capabilities keep the second",
         Caps("<m:ProfileCapabilities MaximumNumberOfProfiles=\"2\"/><m:ProfileCapabilities MaximumNumberOfProfiles=\"9\"/>"),
         ZRN_STATUS_OK, 1,
         "<GetServiceCapabilitiesResponse><Capabilities><ProfileCapabilities MaximumNumberOfProfiles=\"9\"/>"
         "</Capabilities></GetServiceCapabilitiesResponse>"},
        {"a response child other than Capabilities",
         Element("GetServiceCapabilitiesResponse", "<m:Capabilities/><m:Extension/>"), ZRN_STATUS_FILE_INVALID_FORMAT, 1,
         ""},
    };
    RunReadCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// The cases take samples from each message family instead of all 142 kinds. They share a few
// rules: children may come in any order and are written in a fixed one, a repeated single child
// keeps its last value, a repeated list child is appended, and an unknown child ends the read with
// an error.
TEST(SoapBodyOnvifMediaMsg, FamiliesReadInAnyOrderAndRefuseForeignChildren) {
    // Two kinds of missing child behave differently on writing. CreateProfile read without a Token
    // writes none, while AddPTZConfiguration read without a ConfigurationToken still writes an
    // empty one. A child must also match by namespace: ProfileToken in the schema namespace is
    // refused inside DeleteProfile. A repeated object is replaced as a whole and not merged: the
    // second MediaUri has only a Uri, so the two flags go back to false and the Timeout to PT0S,
    // although the first one had set them to true and PT1M.
    const ReadCase cases[] = {
        {"a profile created with a name only", Element("CreateProfile", "<m:Name>front</m:Name>"), ZRN_STATUS_OK, 8,
         "<CreateProfile><Name>front</Name></CreateProfile>"},
        {"a profile created with a foreign child", Element("CreateProfile", "<m:Name>a</m:Name><m:Fixed/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, 8, ""},
        {"an add request in the other order",
         Element("AddAudioEncoderConfiguration",
                 "<m:ConfigurationToken>aec</m:ConfigurationToken><m:ProfileToken>p0</m:ProfileToken>"),
         ZRN_STATUS_OK, 18,
         "<AddAudioEncoderConfiguration><ProfileToken>p0</ProfileToken><ConfigurationToken>aec</ConfigurationToken>"
         "</AddAudioEncoderConfiguration>"},
        {"an add request with two profile tokens keeps the second",
         Element("AddPTZConfiguration", "<m:ProfileToken>a</m:ProfileToken><m:ProfileToken>b</m:ProfileToken>"),
         ZRN_STATUS_OK, 22,
         "<AddPTZConfiguration><ProfileToken>b</ProfileToken><ConfigurationToken/></AddPTZConfiguration>"},
        {"a remove request with a configuration token",
         Element("RemoveVideoSourceConfiguration",
                 "<m:ProfileToken>p0</m:ProfileToken><m:ConfigurationToken>x</m:ConfigurationToken>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, 34, ""},
        {"an add response with a child", Element("AddMetadataConfigurationResponse", "<m:ProfileToken/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, 27, ""},
        {"a profile token in the schema namespace",
         Element("DeleteProfile", "<tt:ProfileToken>p0</tt:ProfileToken>"), ZRN_STATUS_FILE_INVALID_FORMAT, 50, ""},
        {"a configuration token in the schema namespace",
         Element("GetVideoSourceConfiguration", "<tt:ConfigurationToken>c</tt:ConfigurationToken>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, 68, ""},
        {"a set request with two configurations keeps the second",
         Element("SetVideoSourceConfiguration",
                 "<m:Configuration token=\"a\">" + SourceConfiguration("first") + "</m:Configuration>"
                 "<m:Configuration token=\"b\">" + SourceConfiguration("second") + "</m:Configuration>"
                 "<m:ForcePersistence>true</m:ForcePersistence>"),
         ZRN_STATUS_OK, 100,
         "<SetVideoSourceConfiguration><Configuration token=\"b\"><Name>second</Name><UseCount>1</UseCount>"
         "<SourceToken>vs0</SourceToken></Configuration><ForcePersistence>true</ForcePersistence>"
         "</SetVideoSourceConfiguration>"},
        {"a set request with only ForcePersistence",
         Element("SetAudioDecoderConfiguration", "<m:ForcePersistence>1</m:ForcePersistence>"), ZRN_STATUS_OK, 114,
         "<SetAudioDecoderConfiguration><ForcePersistence>true</ForcePersistence></SetAudioDecoderConfiguration>"},
        {"an options request read from an empty element", Element("GetAudioOutputConfigurationOptions", ""),
         ZRN_STATUS_OK, 126, "<GetAudioOutputConfigurationOptions/>"},
        {"an options request with only a profile token",
         Element("GetVideoEncoderConfigurationOptions", "<m:ProfileToken>p1</m:ProfileToken>"), ZRN_STATUS_OK, 118,
         "<GetVideoEncoderConfigurationOptions><ProfileToken>p1</ProfileToken></GetVideoEncoderConfigurationOptions>"},
        {"an options response with a foreign child",
         Element("GetMetadataConfigurationOptionsResponse", "<m:Options/><m:Other/>"), ZRN_STATUS_FILE_INVALID_FORMAT,
         125, ""},
        {"a guaranteed number with only the total",
         Element("GetGuaranteedNumberOfVideoEncoderInstancesResponse", "<m:TotalNumber>0x0A</m:TotalNumber>"),
         ZRN_STATUS_OK, 131,
         "<GetGuaranteedNumberOfVideoEncoderInstancesResponse><TotalNumber>10</TotalNumber>"
         "</GetGuaranteedNumberOfVideoEncoderInstancesResponse>"},
        {"three configurations listed in document order",
         Element("GetCompatibleAudioSourceConfigurationsResponse",
                 "<m:Configurations token=\"a\"><tt:Name>A</tt:Name><tt:UseCount>0</tt:UseCount><tt:SourceToken>x"
                 "</tt:SourceToken></m:Configurations><m:Configurations token=\"b\"><tt:Name>B</tt:Name><tt:UseCount>0"
                 "</tt:UseCount><tt:SourceToken>y</tt:SourceToken></m:Configurations><m:Configurations token=\"c\">"
                 "<tt:Name>C</tt:Name><tt:UseCount>0</tt:UseCount><tt:SourceToken>z</tt:SourceToken></m:Configurations>"),
         ZRN_STATUS_OK, 91,
         "<GetCompatibleAudioSourceConfigurationsResponse><Configurations token=\"a\"><Name>A</Name><UseCount>0"
         "</UseCount><SourceToken>x</SourceToken></Configurations><Configurations token=\"b\"><Name>B</Name><UseCount>0"
         "</UseCount><SourceToken>y</SourceToken></Configurations><Configurations token=\"c\"><Name>C</Name><UseCount>0"
         "</UseCount><SourceToken>z</SourceToken></Configurations></GetCompatibleAudioSourceConfigurationsResponse>"},
        {"a single response with two configurations keeps the second",
         Element("GetAudioDecoderConfigurationResponse",
                 "<m:Configuration token=\"a\"><tt:Name>A</tt:Name><tt:UseCount>1</tt:UseCount></m:Configuration>"
                 "<m:Configuration token=\"b\"><tt:Name>B</tt:Name><tt:UseCount>2</tt:UseCount></m:Configuration>"),
         ZRN_STATUS_OK, 83,
         "<GetAudioDecoderConfigurationResponse><Configuration token=\"b\"><Name>B</Name><UseCount>2</UseCount>"
         "</Configuration></GetAudioDecoderConfigurationResponse>"},
        {"a list response with a single Configuration child",
         Element("GetVideoSourceConfigurationsResponse", "<m:Configuration/>"), ZRN_STATUS_FILE_INVALID_FORMAT, 53, ""},
        {"a list request with a child", Element("GetVideoSources", "<m:Token/>"), ZRN_STATUS_FILE_INVALID_FORMAT, 2, ""},
        {"an empty GetProfilesResponse", Element("GetProfilesResponse", ""), ZRN_STATUS_OK, 13, "<GetProfilesResponse/>"},
        {"a stream request with the profile token first",
         Element("GetStreamUri",
                 "<m:ProfileToken>p0</m:ProfileToken><m:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                 "<tt:Protocol>RTSP</tt:Protocol></tt:Transport></m:StreamSetup>"),
         ZRN_STATUS_OK, 132,
         "<GetStreamUri><StreamSetup><Stream>RTP-Unicast</Stream><Transport><Protocol>RTSP</Protocol></Transport>"
         "</StreamSetup><ProfileToken>p0</ProfileToken></GetStreamUri>"},
        {"a multicast response with a child", Element("StartMulticastStreamingResponse", "<m:ProfileToken/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, 135, ""},
        {"a synchronization response as start and end tag", Element("SetSynchronizationPointResponse", " "),
         ZRN_STATUS_OK, 139, "<SetSynchronizationPointResponse/>"},
        {"a snapshot request with a stream setup", Element("GetSnapshotUri", "<m:StreamSetup/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, 140, ""},
        {"a snapshot answer with two addresses keeps the second as a whole",
         Element("GetSnapshotUriResponse",
                 "<m:MediaUri><tt:Uri>http://127.0.0.1/a.jpg</tt:Uri><tt:InvalidAfterConnect>true</tt:InvalidAfterConnect>"
                 "<tt:InvalidAfterReboot>true</tt:InvalidAfterReboot><tt:Timeout>PT1M</tt:Timeout></m:MediaUri>"
                 "<m:MediaUri><tt:Uri>http://127.0.0.1/b.jpg</tt:Uri></m:MediaUri>"),
         ZRN_STATUS_OK, 141,
         "<GetSnapshotUriResponse><MediaUri><Uri>http://127.0.0.1/b.jpg</Uri><InvalidAfterConnect>false"
         "</InvalidAfterConnect><InvalidAfterReboot>false</InvalidAfterReboot><Timeout>PT0S</Timeout></MediaUri>"
         "</GetSnapshotUriResponse>"},
    };
    // The refused cases carry the kind of their message, such as 34 for the remove request,
    // because the body picks the kind from the element before it reads the children.
    RunReadCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// A created message differs from one that was read. Its plain children are written with starting
// values: empty text, 0 or false. Children that are objects or lists are left out until something
// is put into them.
TEST(SoapBodyOnvifMediaMsg, NewMessagesWriteEveryChildTheyCan) {
    // SetMetadataConfiguration shows the difference within one message: ForcePersistence appears
    // as false, but the Configuration object does not appear. GetStreamUri likewise writes its
    // empty ProfileToken and no StreamSetup.
    const struct {
        int32_t kind;
        std::string written;
    } cases[] = {
        {Token::kCreateProfile, "<CreateProfile><Name/><Token/></CreateProfile>"},
        {Token::kAddVideoEncoderConfiguration,
         "<AddVideoEncoderConfiguration><ProfileToken/><ConfigurationToken/></AddVideoEncoderConfiguration>"},
        {Token::kRemoveAudioDecoderConfiguration,
         "<RemoveAudioDecoderConfiguration><ProfileToken/></RemoveAudioDecoderConfiguration>"},
        {Token::kGetVideoSourceConfiguration,
         "<GetVideoSourceConfiguration><ConfigurationToken/></GetVideoSourceConfiguration>"},
        {Token::kGetCompatibleMetadataConfigurations,
         "<GetCompatibleMetadataConfigurations><ProfileToken/></GetCompatibleMetadataConfigurations>"},
        {Token::kGetVideoAnalyticsConfigurationResponse, "<GetVideoAnalyticsConfigurationResponse/>"},
        {Token::kGetAudioOutputConfigurationsResponse, "<GetAudioOutputConfigurationsResponse/>"},
        {Token::kSetMetadataConfiguration,
         "<SetMetadataConfiguration><ForcePersistence>false</ForcePersistence></SetMetadataConfiguration>"},
        {Token::kGetAudioSourceConfigurationOptions,
         "<GetAudioSourceConfigurationOptions><ConfigurationToken/><ProfileToken/></GetAudioSourceConfigurationOptions>"},
        {Token::kGetVideoSourceConfigurationOptionsResponse, "<GetVideoSourceConfigurationOptionsResponse/>"},
        {Token::kGetGuaranteedNumberOfVideoEncoderInstancesResponse,
         "<GetGuaranteedNumberOfVideoEncoderInstancesResponse><TotalNumber>0</TotalNumber><JPEG>0</JPEG><H264>0</H264>"
         "<MPEG4>0</MPEG4></GetGuaranteedNumberOfVideoEncoderInstancesResponse>"},
        {Token::kGetStreamUri, "<GetStreamUri><ProfileToken/></GetStreamUri>"},
        {Token::kGetStreamUriResponse, "<GetStreamUriResponse/>"},
        {Token::kGetSnapshotUriResponse, "<GetSnapshotUriResponse/>"},
        {Token::kGetServiceCapabilitiesResponse, "<GetServiceCapabilitiesResponse/>"},
        {Token::kDeleteProfileResponse, "<DeleteProfileResponse/>"},
    };
    // Every kind starts from a new body, so the text written can come only from the message
    // created in that round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ZRN_SoapDocument document;
        auto* body = new ZRN_SoapBodyOnvifMediaMsg;
        document.GetEnvelope().SetBody(body);
        ASSERT_EQ(ZRN_STATUS_OK, body->Create(c.kind));
        EXPECT_EQ(c.written, BodyText(document));
    }

    // New capability types write their attributes flagged, as false, in table order.
    ZRN_SoapDocument document;
    // One body serves the rest of the test. Its messages are changed step by step and written
    // again after each step.
    auto* body = new ZRN_SoapBodyOnvifMediaMsg;
    document.GetEnvelope().SetBody(body);
    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGetServiceCapabilitiesResponse());
    // The pointer leads to the message held by the body, so changes made through it show up in the
    // next BodyText without being handed back.
    auto* response = body->Get<ZRN_OnvifMediaMsgGetServiceCapabilitiesResponse>();
    // Until this call the response has no Capabilities object and would write an empty element, as
    // the case list above shows for this kind.
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(response->m_Capabilities));
    EXPECT_EQ("<GetServiceCapabilitiesResponse><Capabilities SnapshotUri=\"false\" Rotation=\"false\"/>"
              "</GetServiceCapabilitiesResponse>",
              BodyText(document));
    // StreamingCapabilities is created first on purpose. The expected text has ProfileCapabilities
    // first, so the order of creation has no influence on the order of writing.
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(response->m_Capabilities->m_StreamingCapabilities));
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(response->m_Capabilities->m_ProfileCapabilities));
    EXPECT_EQ("<GetServiceCapabilitiesResponse><Capabilities SnapshotUri=\"false\" Rotation=\"false\">"
              "<ProfileCapabilities MaximumNumberOfProfiles=\"0\"/><StreamingCapabilities RTPMulticast=\"false\" "
              "RTP_TCP=\"false\" RTP_RTSP_TCP=\"false\" NonAggregateControl=\"false\"/></Capabilities>"
              "</GetServiceCapabilitiesResponse>",
              BodyText(document));

    // A stream request writes its stream setup before the profile token once it has one.
    ASSERT_EQ(ZRN_STATUS_OK, body->CreateGetStreamUri());
    // The stream request is now the current message, so the capabilities response made earlier no
    // longer appears in the text.
    auto* stream = body->Get<ZRN_OnvifMediaMsgGetStreamUri>();
    stream->m_ProfileToken = L"p0";
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(stream->m_StreamSetup));
    // The member holds the number of the enumeration value, and 0 is written as RTP-Unicast. No
    // Transport object has been created, so the expected setup contains nothing but the Stream
    // element.
    stream->m_StreamSetup->m_Stream = 0;
    EXPECT_EQ("<GetStreamUri><StreamSetup><Stream>RTP-Unicast</Stream></StreamSetup><ProfileToken>p0</ProfileToken>"
              "</GetStreamUri>",
              BodyText(document));
}

// Tunnel elements nest inside a Transport and one another without any limit in the XML itself. The
// read has to stop at a bound of its own and return a status instead of following the input all
// the way down.
TEST(SoapBodyOnvifMediaMsg, TransportNestedPastTheBoundFails) {
    // The Transport counts as the first level, which is why both loops start at 1 and add 99,999
    // Tunnel elements.
    const int levels = 100000;
    std::string content = "<m:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream>";
    // One level takes 41 characters to open and 12 to close, 53 in all, so 64 for each level
    // leaves room for the text around them. Without the reservation the string would be moved
    // several times while it grows to over 5 million characters.
    content.reserve(static_cast<size_t>(levels) * 64);
    content += "<tt:Transport><tt:Protocol>UDP</tt:Protocol>";
    for (int i = 1; i < levels; ++i) content += "<tt:Tunnel><tt:Protocol>UDP</tt:Protocol>";
    // Every level is closed again, so the document is well formed and the error can be put down to
    // the depth, not to broken XML.
    for (int i = 1; i < levels; ++i) content += "</tt:Tunnel>";
    content += "</tt:Transport></m:StreamSetup><m:ProfileToken>p0</m:ProfileToken>";
    LogCapture log;
    ZRN_SoapDocument document;
    EXPECT_EQ(ZRN_STATUS_FILE_INVALID_FORMAT, Receive(Element("GetStreamUri", content), document));
    // The kind was chosen when the GetStreamUri element was recognised, and the failure deep
    // inside its content does not reset it to -1.
    EXPECT_EQ(Token::kGetStreamUri, Body(document).GetKind());
}

}  // namespace
