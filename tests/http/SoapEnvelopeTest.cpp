// SOAP 1.2 documents: the envelope's header entries, bodies and faults, read and written.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include "SoapTestSupport.h"
#include "http/SoapBodyFault.h"
#include "http/SoapBodyNotificationConsumerBinding.h"
#include "http/SoapBodyWsDiscovery.h"
#include "http/SoapHeaderExtensionOasisSecurity.h"
#include "http/WsAddressingHeaderExtension.h"
#include "http/WsDiscoveryHeaderExtension.h"
#include "support/LogCapture.h"
#include "core/TextUtf.h"
#include "xml/NamespaceUris.h"

using namespace soaptest;

namespace {

// A document as the WS-Discovery message sets it up: its body and both header extensions.
void SetUpDiscovery(ZRN_SoapDocument& document) {
    // The body and the extensions must be in place before a read: the namespace of a header entry
    // selects the extension that gets it, and a read without a body fails.
    document.GetEnvelope().SetBody(new ZRN_SoapBodyWsDiscovery);
    document.GetEnvelope().AddHeaderExtension(ZRN_NAMESPACE_WSA200408, new ZRN_WsAddressingHeaderExtension);
    document.GetEnvelope().AddHeaderExtension(ZRN_NAMESPACE_WSD, new ZRN_WsDiscoveryHeaderExtension);
}

// The cast is unchecked, so this may only be used on a document whose body came from
// SetUpDiscovery.
ZRN_SoapBodyWsDiscovery& Body(ZRN_SoapDocument& document) {
    return *static_cast<ZRN_SoapBodyWsDiscovery*>(document.GetEnvelope().GetBody());
}

// The result of the lookup is dereferenced at once, so the extension must have been registered
// under this URI first.
ZRN_WsAddressingHeaderExtension& Addressing(ZRN_SoapDocument& document) {
    return *static_cast<ZRN_WsAddressingHeaderExtension*>(
        document.GetEnvelope().FindHeaderExtension(ZRN_NAMESPACE_WSA200408));
}

// Both fragments declare their own prefixes, so they can be put at different places of an envelope
// without relying on what surrounds them.
const std::string kProbe = "<d:Probe xmlns:d=\"" + kWsd + "\"><d:Types>d:A</d:Types></d:Probe>";
const std::string kAction = "<a:Action xmlns:a=\"" + kWsa + "\">urn:act</a:Action>";

// The attributes go into the start tag as they are and may bring their own namespace declarations.
// No extension is registered for urn:vendor, which makes this an unknown entry.
std::string Entry(const std::string& attributes, const std::string& content = "") {
    return "<x:Entry xmlns:x=\"urn:vendor\" " + attributes + ">" + content + "</x:Entry>";
}

// An action of "" means the read succeeds without an Action entry; nullptr goes with the cases
// that fail, where it is not looked at.
struct ReadCase {
    const char* name;
    std::string xml;
    ZRN_Status status;
    // After a successful read: the Probe was read and the Action is this text.
    const char* action;
};

}  // namespace

TEST(SoapEnvelope, ReadingHeaderEntriesAndBodies) {
    // The text stops at the equals sign so that each case can add its own quoted value. It also
    // binds the SOAP prefix on the entry itself.
    const std::string mu = "xmlns:s=\"" + kSoap + "\" s:mustUnderstand=";
    // An unknown entry is refused only when mustUnderstand is in the SOAP namespace and its value
    // is "true" or "1"; other spellings and namespaces let it be skipped. Where kAction follows a
    // skipped entry, reading the Action proves that the skip stopped at the right end tag, which
    // matters most for the entry that nests its own name. The document cut short loses 13
    // characters, the length of "</s:Envelope>".
    const ReadCase cases[] = {
        {"an unknown entry without mustUnderstand is skipped", Envelope(Entry("") + kAction, kProbe), ZRN_STATUS_OK,
         "urn:act"},
        {"mustUnderstand false", Envelope(Entry(mu + "\"false\"") + kAction, kProbe), ZRN_STATUS_OK, "urn:act"},
        {"mustUnderstand TRUE does not count", Envelope(Entry(mu + "\"TRUE\""), kProbe), ZRN_STATUS_OK, ""},
        {"an unprefixed mustUnderstand does not count", Envelope(Entry("mustUnderstand=\"true\""), kProbe),
         ZRN_STATUS_OK, ""},
        {"mustUnderstand of another namespace does not count",
         Envelope(Entry("xmlns:o=\"urn:o\" o:mustUnderstand=\"1\""), kProbe), ZRN_STATUS_OK, ""},
        {"an entry nesting an element of its own name is skipped whole",
         Envelope(Entry("", "<x:Entry>a</x:Entry><x:Entry><x:Entry/></x:Entry><x:Tail>t</x:Tail>") + kAction, kProbe),
         ZRN_STATUS_OK, "urn:act"},
        {"mustUnderstand true", Envelope(Entry(mu + "\"true\"") + kAction, kProbe), ZRN_STATUS_FILE_INVALID_FORMAT,
         nullptr},
        {"mustUnderstand 1", Envelope(Entry(mu + "\"1\""), kProbe), ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"an entry of a registered namespace goes to its extension, which refuses it",
         Envelope("<a:ReplyAfter xmlns:a=\"" + kWsa + "\">5</a:ReplyAfter>", kProbe), ZRN_STATUS_FILE_INVALID_FORMAT,
         nullptr},
        {"an empty Header", "<s:Envelope xmlns:s=\"" + kSoap + "\"><s:Header/><s:Body>" + kProbe + "</s:Body></s:Envelope>",
         ZRN_STATUS_OK, ""},
        {"Body before Header", "<s:Envelope xmlns:s=\"" + kSoap + "\"><s:Body>" + kProbe + "</s:Body><s:Header>" +
                                   kAction + "</s:Header></s:Envelope>",
         ZRN_STATUS_OK, "urn:act"},
        {"comments", "<!-- c --><s:Envelope xmlns:s=\"" + kSoap + "\"><!-- c --><s:Header><!-- c -->" + kAction +
                         "</s:Header><s:Body><!-- c -->" + kProbe + "</s:Body></s:Envelope>",
         ZRN_STATUS_OK, "urn:act"},
        {"a SOAP 1.1 envelope", Envelope("", kProbe, kSoap11), ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a root that is no envelope", "<s:Body xmlns:s=\"" + kSoap + "\"/>", ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a Body with two children", Envelope("", kProbe + kProbe), ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a Header inside the Header", Envelope("<s:Header/>", kProbe), ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"an unknown child of the envelope",
         "<s:Envelope xmlns:s=\"" + kSoap + "\"><s:Trailer/><s:Body>" + kProbe + "</s:Body></s:Envelope>",
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a body element that is no WS-Discovery message", Envelope("", "<d:Types xmlns:d=\"" + kWsd + "\"/>"),
         ZRN_STATUS_NOT_IMPLEMENTED, nullptr},
        {"a document cut short", Envelope(kAction, kProbe).substr(0, Envelope(kAction, kProbe).size() - 13), ZRN_STATUS_FILE_END_OF_FILE, nullptr},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new document, so an Action or a Probe read earlier cannot make a later
        // case pass.
        ZRN_SoapDocument document;
        SetUpDiscovery(document);
        EXPECT_EQ(c.status, ReadDocument(c.xml, document));
        // What a failed read leaves in the document is not specified here, so only its status is
        // compared.
        if (c.status != ZRN_STATUS_OK) continue;
        EXPECT_EQ(ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE, Body(document).GetKind());
        // The lines below dereference m_probe, so a missing one has to end the test here.
        ASSERT_TRUE(Body(document).m_probe);
        ASSERT_EQ(1u, Body(document).m_probe->m_Types.size());
        EXPECT_EQ(ZRN_Utf8ToWide(c.action), Addressing(document).m_action);
    }
}

TEST(SoapEnvelope, WrittenEnvelopesUsePrefixesAndNoDeclarationAndAreWellFormed) {
    ZRN_SoapDocument document;
    SetUpDiscovery(document);
    // Registered without any content, to show that an extension with nothing to say leaves no
    // trace in the text.
    document.GetEnvelope().AddHeaderExtension(ZRN_NAMESPACE_WSSE, new ZRN_SoapHeaderExtensionOasisSecurity);
    Addressing(document).m_action = L"http://schemas.xmlsoap.org/ws/2005/04/discovery/Hello";
    Addressing(document).m_messageId = L"urn:uuid:1";
    Addressing(document).m_to = L"urn:schemas-xmlsoap-org:ws:2005:04:discovery";
    // The reply address is an optional part that does not exist until it is created, so this has
    // to come before its address is set. The same goes for m_hello below.
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(Addressing(document).m_replyTo));
    Addressing(document).m_replyTo->m_Address = L"http://10.0.0.1/";
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(Body(document).m_hello));
    Body(document).m_hello->m_Types.emplace_back(L"NetworkVideoTransmitter", L"http://www.onvif.org/ver10/network/wsdl");
    // The ampersand has to be escaped on writing and restored on reading; the Lint check and the
    // comparison after reading back cover the two halves.
    Body(document).m_hello->m_Scopes = {L"onvif://www.onvif.org/name/gate", L"x&y"};
    // The kind is set apart from m_hello: it names the message the body stands for, as GetKind
    // reports it after a read.
    Body(document).SetKind(ZRN_SoapBodyWsDiscovery::ZRN_KIND_HELLO);
    std::string xml;
    ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(document, xml));
    EXPECT_EQ("", Lint(xml)) << xml;
    // Position 0 means that nothing, not even a declaration or white space, comes before the
    // envelope.
    EXPECT_EQ(0u, xml.find("<ns0:Envelope xmlns:ns0=\"" + kSoap + "\">")) << xml;
    EXPECT_FALSE(Has(xml, "<?xml")) << xml;
    EXPECT_FALSE(Has(xml, "xmlns=")) << xml;
    EXPECT_TRUE(Has(xml, "<ns1:Action xmlns:ns1=\"" + kWsa + "\">")) << xml;
    // The extensions write in the order of their URIs; the security extension writes nothing.
    EXPECT_LT(xml.find("Action"), xml.find("ReplyTo"));
    // The colon and the space keep the search from finding the end of "ReplyTo": ":To " only
    // matches a prefixed element named To with an attribute or declaration after it.
    EXPECT_LT(xml.find("ReplyTo"), xml.find(":To "));
    // The type's name is text, not an element name, so the prefix used in that text must be
    // declared where a reader can resolve it; here that is on the Types element.
    EXPECT_TRUE(Has(Plain(xml), "<Types xmlns:ns3=\"http://www.onvif.org/ver10/network/wsdl\">ns3:NetworkVideoTransmitter</Types>"))
        << xml;
    EXPECT_FALSE(Has(xml, "Security")) << xml;

    ZRN_SoapDocument back;
    // The reading side needs its own body and extensions. The security extension can be left out,
    // as it wrote no entry that would need one.
    SetUpDiscovery(back);
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument(xml, back));
    ASSERT_TRUE(Body(back).m_hello);
    EXPECT_EQ(Body(document).m_hello->m_Types, Body(back).m_hello->m_Types);
    EXPECT_EQ(Body(document).m_hello->m_Scopes, Body(back).m_hello->m_Scopes);
    EXPECT_EQ(L"http://10.0.0.1/", Addressing(back).m_replyTo->m_Address);
}

TEST(SoapEnvelope, HeaderAndBodyWriting) {
    {
        SCOPED_TRACE("extensions that write nothing leave an empty Header; no body gives 201 after it");
        ZRN_SoapDocument document;
        document.GetEnvelope().AddHeaderExtension(ZRN_NAMESPACE_WSSE, new ZRN_SoapHeaderExtensionOasisSecurity);
        std::string xml;
        // The missing body is noticed only after the header has been written, so the call fails
        // and xml still holds the part written up to then.
        EXPECT_EQ(ZRN_STATUS_INVALID_CALL, WriteDocument(document, xml));
        EXPECT_TRUE(Has(Plain(xml), "<Header>\r\n   </Header>")) << xml;
        EXPECT_FALSE(Has(xml, "Body")) << xml;
    }
    {
        SCOPED_TRACE("no extension: no Header");
        ZRN_SoapDocument document;
        auto* body = new ZRN_SoapBodyNotificationConsumerBinding;
        // The notification is created before the write, which then produces an empty Notify
        // element.
        ASSERT_EQ(ZRN_STATUS_OK, body->CreateNotify());
        document.GetEnvelope().SetBody(body);
        std::string xml;
        ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(document, xml));
        // In contrast to the block above, where one silent extension is enough to bring out an
        // empty Header, a document without extensions gets none.
        EXPECT_FALSE(Has(xml, "Header")) << xml;
        EXPECT_TRUE(Has(Plain(xml), "<Notify xmlns:ns1=\"" + kWsnt + "\">\r\n      </Notify>")) << xml;
        EXPECT_EQ("", Lint(xml)) << xml;
    }
}

TEST(SoapEnvelope, WrittenFaults) {
    ZRN_SoapDocument document;
    ZRN_SoapEnvelope& envelope = document.GetEnvelope();
    // The flag alone makes the envelope write its own fault; no body is installed in this
    // document.
    envelope.SetFaultFlag(true);
    std::string xml;
    ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(document, xml));
    EXPECT_EQ("", Lint(xml)) << xml;
    // A code that was never set is written as three question marks. They are escaped in the
    // literal because two of them followed by "<" would form a trigraph.
    EXPECT_TRUE(Has(Plain(xml), "<Value>ns0:?\?\?</Value>")) << xml;
    // The parts that were not filled in are left out altogether and not written as empty elements.
    EXPECT_FALSE(Has(xml, "Reason")) << xml;
    EXPECT_FALSE(Has(xml, "Node")) << xml;
    EXPECT_FALSE(Has(xml, "Role")) << xml;
    EXPECT_FALSE(Has(xml, "Detail")) << xml;

    ZRN_SoapFault& fault = envelope.GetFault();
    // The code is kept as a number: 3 is written as Sender, as checked below, and the next test
    // reads Receiver as 2.
    fault.m_code.m_Value = 3;
    // Subcodes form a chain in which each level must be created before its value is set.
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(fault.m_code.m_Subcode));
    fault.m_code.m_Subcode->m_Value = ZRN_XsQName(L"ter:InvalidArgVal", L"http://www.onvif.org/ver10/error");
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(fault.m_code.m_Subcode->m_Subcode));
    fault.m_code.m_Subcode->m_Subcode->m_Value = ZRN_XsQName(L"NoProfile", L"http://www.onvif.org/ver10/error");
    ZRN_SoapReasonText* reason = fault.m_reason.m_Text.Add();
    reason->m_Text = L"No such profile";
    reason->m_lang = L"en";
    // This text gets no language on purpose; the attribute is still written, with an empty value.
    fault.m_reason.m_Text.Add()->m_Text = L"Kein Profil";
    fault.m_node = L"http://127.0.0.1/onvif/ptz";
    fault.m_role = L"http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver";
    // The detail takes an object and, separately, the name to write it under. An empty reason
    // object therefore comes out as an empty element named Why, in the namespace given with that
    // name.
    fault.m_detail.m_content.reset(new ZRN_SoapFaultReason);
    fault.m_detail.m_contentName = ZRN_XsQName(L"Why", L"urn:detail");
    // The string from the first write is used again. Had the new text been appended, there would
    // be two root elements and Lint would complain.
    ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(document, xml));
    EXPECT_EQ("", Lint(xml)) << xml;
    const std::string plain = Plain(xml);
    // SOAP 1.2 orders them: Code, Reason, Node, Role, Detail.
    EXPECT_TRUE(Has(plain, "</Reason>\r\n         <Node>http://127.0.0.1/onvif/ptz</Node>\r\n         <Role>"
                           "http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver</Role>\r\n         <Detail>"))
        << xml;
    EXPECT_TRUE(Has(plain, "<Value>ns0:Sender</Value>")) << xml;
    EXPECT_TRUE(Has(plain, "<Text xml:lang=\"en\">No such profile</Text>")) << xml;
    EXPECT_TRUE(Has(plain, "<Text xml:lang=\"\">Kein Profil</Text>")) << xml;
    EXPECT_TRUE(Has(plain, "<Why xmlns:ns2=\"urn:detail\">\r\n            </Why>")) << xml;

    // Read back through a fault body: code, subcodes and reasons, the detail's content skipped.
    ZRN_SoapDocument back;
    // The pointer is kept besides handing the body to the envelope, so that the fault can be
    // examined after the read.
    auto* body = new ZRN_SoapBodyFault;
    back.GetEnvelope().SetBody(body);
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument(xml, back));
    // With a fault body installed the Fault is an ordinary body, so it ends up in m_fault and the
    // envelope does not report a fault from the peer.
    EXPECT_FALSE(back.GetEnvelope().IsFaultReceived());
    EXPECT_EQ(3, body->m_fault.m_code.m_Value);
    // Both levels are checked before the inner one is dereferenced below.
    ASSERT_TRUE(body->m_fault.m_code.m_Subcode && body->m_fault.m_code.m_Subcode->m_Subcode);
    EXPECT_EQ(L"NoProfile", body->m_fault.m_code.m_Subcode->m_Subcode->m_Value.GetLocalName());
    ASSERT_EQ(2u, body->m_fault.m_reason.m_Text.size());
    EXPECT_EQ(L"en", body->m_fault.m_reason.m_Text[0]->m_lang);
    EXPECT_EQ(L"http://127.0.0.1/onvif/ptz", body->m_fault.m_node);
    EXPECT_EQ(L"http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver", body->m_fault.m_role);
    // The Why element was in the text, but reading keeps no object for it.
    EXPECT_FALSE(body->m_fault.m_detail.m_content);
}

TEST(SoapEnvelope, AFaultFromThePeerIsKeptLoggedAndAnsweredWithTheBodysStatus) {
    // The prefix s comes from the envelope this is put into. The Detail holds another s:Fault,
    // which must be skipped with the rest of the detail and must not be taken for the end of the
    // outer fault.
    const std::string fault =
        "<s:Fault xmlns:ter=\"http://www.onvif.org/ver10/error\"><s:Code><s:Value>s:Receiver</s:Value>"
        "<s:Subcode><s:Value>ter:ActionNotSupported</s:Value><s:Subcode><s:Value>ter:NoSuchService</s:Value>"
        "</s:Subcode></s:Subcode></s:Code><s:Reason><s:Text xml:lang=\"en\">Optional Action Not Implemented"
        "</s:Text></s:Reason><s:Node>http://192.0.2.7/onvif/device_service</s:Node>"
        "<s:Role>http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver</s:Role>"
        "<s:Detail><ter:Info><s:Fault/></ter:Info></s:Detail></s:Fault>";
    // Each body is made by a function, so that every pass of the loop installs a new one.
    const struct {
        const char* name;
        std::function<ZRN_SoapBody*()> body;
        ZRN_Status status;
    } bodies[] = {
        {"notification body", [] { return new ZRN_SoapBodyNotificationConsumerBinding; }, ZRN_STATUS_SOAP_INVALID_METHOD},
        {"WS-Discovery body", [] { return new ZRN_SoapBodyWsDiscovery; }, ZRN_STATUS_NOT_IMPLEMENTED},
    };
    for (const auto& b : bodies) {
        SCOPED_TRACE(b.name);
        LogCapture log;
        ZRN_SoapDocument document;
        document.GetEnvelope().SetBody(b.body());
        // The read reports the status of the installed body even though the fault itself was read
        // in full, so a caller has to ask IsFaultReceived to learn that the peer sent one.
        EXPECT_EQ(b.status, ReadDocument(Envelope("", fault), document));
        const ZRN_SoapEnvelope& envelope = document.GetEnvelope();
        EXPECT_TRUE(envelope.IsFaultReceived());
        // A fault that was received does not set the flag that makes the envelope write a fault.
        EXPECT_FALSE(envelope.GetFaultFlag());
        const ZRN_SoapFault& received = envelope.GetFault();
        EXPECT_EQ(2, received.m_code.m_Value);
        ASSERT_TRUE(received.m_code.m_Subcode);
        EXPECT_EQ(L"ActionNotSupported", received.m_code.m_Subcode->m_Value.GetLocalName());
        EXPECT_EQ(L"http://www.onvif.org/ver10/error", received.m_code.m_Subcode->m_Value.GetNamespace());
        ASSERT_EQ(1u, received.m_reason.m_Text.size());
        EXPECT_EQ(L"Optional Action Not Implemented", received.m_reason.m_Text[0]->m_Text);
        // One log line holds the whole fault, with the subcodes from the outer to the inner and
        // each namespace in braces.
        EXPECT_EQ(1u, log.Count(L"code Receiver, subcode {http://www.onvif.org/ver10/error}ActionNotSupported, "
                                L"subcode {http://www.onvif.org/ver10/error}NoSuchService, "
                                L"reason \"Optional Action Not Implemented\", node http://192.0.2.7/onvif/device_service, "
                                L"role http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver"));
        EXPECT_EQ(L"http://192.0.2.7/onvif/device_service", received.m_node);
        // Clearing resets the fault along with the mark that one was received, so the checks on
        // received stand before it.
        document.Clear();
        EXPECT_FALSE(document.GetEnvelope().IsFaultReceived());
        // A value of -1 means that no code is set.
        EXPECT_EQ(-1, document.GetEnvelope().GetFault().m_code.m_Value);
    }
    {
        SCOPED_TRACE("a fault with an unknown child");
        ZRN_SoapDocument document;
        document.GetEnvelope().SetBody(new ZRN_SoapBodyNotificationConsumerBinding);
        // A fault that cannot be read yields the format error, not the
        // ZRN_STATUS_SOAP_INVALID_METHOD this body gives for a readable one.
        EXPECT_EQ(ZRN_STATUS_FILE_INVALID_FORMAT, ReadDocument(Envelope("", "<s:Fault><s:Origin/></s:Fault>"), document));
    }
    {
        SCOPED_TRACE("no body installed");
        ZRN_SoapDocument document;
        // The fault is the same readable one as above, but without an installed body the read
        // fails as an invalid call.
        EXPECT_EQ(ZRN_STATUS_INVALID_CALL, ReadDocument(Envelope("", fault), document));
    }
}
