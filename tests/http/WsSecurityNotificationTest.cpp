// The WS-Security header read from a document, and the WS-BaseNotification body.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "SoapTestSupport.h"
#include "core/TextUtf.h"
#include "http/SoapBodyNotificationConsumerBinding.h"
#include "http/SoapHeaderExtensionOasisSecurity.h"
#include "http/WsAddressingHeaderExtension.h"
#include "onvif/RecordDescriptor.h"
#include "support/LogCapture.h"
#include "xml/NamespaceUris.h"

using namespace soaptest;

namespace {

// The document is given both objects, and the tests do not delete them. The reference returned is
// for looking at the extension after a read, and it holds only as long as the envelope keeps the
// extension.
ZRN_SoapHeaderExtensionOasisSecurity& Install(ZRN_SoapDocument& document) {
    auto* security = new ZRN_SoapHeaderExtensionOasisSecurity;
    document.GetEnvelope().AddHeaderExtension(ZRN_NAMESPACE_WSSE, security);
    document.GetEnvelope().SetBody(new ZRN_SoapBodyNotificationConsumerBinding);
    return *security;
}

// The smallest body the notification binding accepts. The header tests need it because a body
// without a Notify element makes the read fail, as the cases of NotifyBody show.
const std::string kNotify = "<n:Notify xmlns:n=\"" + kWsnt + "\"/>";

// Declares the prefixes w and u that the token texts in these tests use without declaring them;
// those texts cannot be parsed outside this element.
std::string Security(const std::string& content) {
    return "<w:Security xmlns:w=\"" + kWsse + "\" xmlns:u=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-utility-1.0.xsd\">" + content + "</w:Security>";
}

}  // namespace

TEST(WsSecurity, AUsernameTokenOfTheProfileIsReadUnchanged) {
    CommandOutput script;
    ASSERT_TRUE(script.Run({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/peers/ws_security_header.py"}, 20))
        << script.text;
    ASSERT_EQ(0, script.exitCode) << script.text;
    std::istringstream lines(script.text);
    // The script prints six lines and then the envelope. The lines are, in this order, user name,
    // password, nonce, creation time, password type and nonce encoding type; the indexes used
    // below depend on it.
    std::vector<std::string> values(6);
    for (std::string& value : values) std::getline(lines, value);
    // Stream iterators over the buffer take what getline left, blanks and line breaks included, so
    // the document is read exactly as the script wrote it.
    std::string envelope((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());

    // The capture starts before the document is read, so that a password logged during the parse
    // would be counted by the check further down.
    LogCapture log;
    ZRN_SoapDocument document;
    ZRN_SoapHeaderExtensionOasisSecurity& security = Install(document);
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument(envelope, document)) << envelope;
    ASSERT_TRUE(security.m_tokenRead);
    const ZRN_OnvifSecurityUsernameToken& token = security.m_token;
    EXPECT_EQ(ZRN_Utf8ToWide(values[0]), token.m_Username);
    EXPECT_EQ(ZRN_Utf8ToWide(values[1]), token.m_Password);
    EXPECT_EQ(ZRN_Utf8ToWide(values[2]), token.m_Nonce);
    EXPECT_EQ(ZRN_Utf8ToWide(values[3]), token.m_Created);
    EXPECT_EQ(ZRN_Utf8ToWide(values[4]), token.m_PasswordType);
    EXPECT_EQ(ZRN_Utf8ToWide(values[5]), token.m_NonceEncodingType);
    EXPECT_TRUE(token.m_PasswordPresent && token.m_PasswordTypePresent && token.m_NoncePresent &&
                token.m_NonceEncodingTypePresent && token.m_CreatedPresent && token.m_IdPresent);
    // The token carries an Id but its Password element does not; the two flags must not be mixed
    // up.
    EXPECT_FALSE(token.m_PasswordIdPresent);
    EXPECT_EQ(L"UsernameToken-1", token.m_Id);
    EXPECT_TRUE(ZRN_OnvifSecurityUsernameToken::s_descriptor.IsSecret(L"Password"));
    EXPECT_EQ(0u, log.Count(ZRN_Utf8ToWide(values[1])));

    // The header is never written back.
    std::string written;
    ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(document, written));
    EXPECT_FALSE(Has(written, "Security")) << written;
    // Looks for the password's text itself as well as for the element, so a copy written under
    // some other name would also be found.
    EXPECT_FALSE(Has(written, values[1])) << written;
}

TEST(WsSecurity, AnEnvelopeClearedKeepingTheHeaderLeavesItAsNew) {
    const std::string token = "<w:UsernameToken><w:Username>one</w:Username><w:Password>p1</w:Password>"
                              "<w:Nonce>n1</w:Nonce></w:UsernameToken>";
    ZRN_SoapDocument document;
    ZRN_SoapHeaderExtensionOasisSecurity& security = Install(document);
    // A second extension is added so that the clear has something to remove besides the one it is
    // told to keep.
    document.GetEnvelope().AddHeaderExtension(ZRN_NAMESPACE_WSA200408, new ZRN_WsAddressingHeaderExtension);
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument(Envelope(Security(token), kNotify), document));
    // Credentials are set on top of the token that was read, so that Clear has both kinds of state
    // to remove.
    security.SetCredentials(L"admin", L"pw");

    ZRN_SoapEnvelope& envelope = document.GetEnvelope();
    // The call returns the extension it kept, the same object as before, so the reference taken
    // from Install stays usable. The body and the addressing extension are gone.
    EXPECT_EQ(&security, envelope.ClearKeepingExtension(ZRN_NAMESPACE_WSSE));
    EXPECT_EQ(nullptr, envelope.GetBody());
    EXPECT_EQ(nullptr, envelope.FindHeaderExtension(ZRN_NAMESPACE_WSA200408));
    EXPECT_EQ(&security, envelope.FindHeaderExtension(ZRN_NAMESPACE_WSSE));
    security.Clear();
    EXPECT_FALSE(security.HasCredentials());
    EXPECT_FALSE(security.m_tokenRead);
    EXPECT_EQ(L"", security.m_token.m_Username);
    EXPECT_EQ(L"", security.m_token.m_Password);
    // The flag is true on a cleared extension, so by itself it does not show that a nonce was
    // received; m_tokenRead tells whether a token was read.
    EXPECT_TRUE(security.m_token.m_NoncePresent);

    // The extension reads as a new one would, and a clear without it keeps nothing.
    envelope.SetBody(new ZRN_SoapBodyNotificationConsumerBinding);
    ASSERT_EQ(ZRN_STATUS_OK, ReadDocument(Envelope(Security(token), kNotify), document));
    EXPECT_TRUE(security.m_tokenRead);
    EXPECT_EQ(L"p1", security.m_token.m_Password);
    // The addressing extension was removed by the first clear, so there is nothing to keep: the
    // result is null and the security extension goes as well. The reference to it must not be used
    // from here on.
    EXPECT_EQ(nullptr, envelope.ClearKeepingExtension(ZRN_NAMESPACE_WSA200408));
    EXPECT_EQ(nullptr, envelope.FindHeaderExtension(ZRN_NAMESPACE_WSSE));
}

TEST(WsSecurity, TokensMergeAndOtherElementsAreSkipped) {
    const std::string first = "<w:UsernameToken><w:Username>one</w:Username><w:Password w:Type=\"T1\">p1</w:Password>"
                              "<w:Nonce>n1</w:Nonce><u:Created>c1</u:Created></w:UsernameToken>";
    // This token has no Nonce, Created or password Type, and it hides another UsernameToken inside
    // an unknown element, which must not be taken for a third token.
    const std::string second = "<w:UsernameToken><w:Username>two</w:Username><w:Vendor><w:UsernameToken/></w:Vendor>"
                               "<w:Password>p2</w:Password></w:UsernameToken>";
    {
        SCOPED_TRACE("two tokens: the second overwrites what it holds, the first keeps the rest");
        ZRN_SoapDocument document;
        ZRN_SoapHeaderExtensionOasisSecurity& security = Install(document);
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument(Envelope(Security(first + "<w:BinarySecurityToken>b</w:BinarySecurityToken>" +
                                                                second), kNotify),
                                              document));
        const ZRN_OnvifSecurityUsernameToken& token = security.m_token;
        EXPECT_TRUE(security.m_tokenRead);
        EXPECT_EQ(L"two", token.m_Username);
        EXPECT_EQ(L"p2", token.m_Password);
        EXPECT_EQ(L"n1", token.m_Nonce);
        EXPECT_EQ(L"c1", token.m_Created);
        // Values and flags follow different rules. The nonce n1 and the time c1 of the first token
        // stay, but the flags describe the last token read, which had neither, so they are false.
        // The same goes for the password type: p2 came without the attribute that p1 had.
        EXPECT_FALSE(token.m_NoncePresent);
        EXPECT_FALSE(token.m_CreatedPresent);
        EXPECT_FALSE(token.m_PasswordTypePresent);
    }
    {
        SCOPED_TRACE("a BinarySecurityToken alone");
        ZRN_SoapDocument document;
        ZRN_SoapHeaderExtensionOasisSecurity& security = Install(document);
        // Set beforehand so that the check means something: the read must put it back to false
        // when the header holds no user name token.
        security.m_tokenRead = true;
        ASSERT_EQ(ZRN_STATUS_OK,
                  ReadDocument(Envelope(Security("<w:BinarySecurityToken>b</w:BinarySecurityToken>"), kNotify), document));
        EXPECT_FALSE(security.m_tokenRead);
    }
    {
        SCOPED_TRACE("another WS-Security element as a header entry");
        ZRN_SoapDocument document;
        ZRN_SoapHeaderExtensionOasisSecurity& security = Install(document);
        ASSERT_EQ(ZRN_STATUS_OK,
                  ReadDocument(Envelope("<w:Embedded xmlns:w=\"" + kWsse + "\">" + first + "</w:Embedded>", kNotify),
                               document));
        EXPECT_FALSE(security.m_tokenRead);
        EXPECT_TRUE(security.m_token.m_Username.empty());
    }
}

TEST(WsNotification, NotifyBody) {
    // This text uses the prefixes n and a, which are declared by the Notify start tag in open, so
    // it is valid only inside that element.
    const std::string holder =
        "<n:NotificationMessage><n:SubscriptionReference><a:Address>http://cam/sub</a:Address></n:SubscriptionReference>"
        "<n:Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet\">tns1:Device/Trigger</n:Topic>"
        "<n:Message><t:Message xmlns:t=\"urn:t\"><t:Data/></t:Message></n:Message></n:NotificationMessage>";
    const std::string open = "<n:Notify xmlns:n=\"" + kWsnt + "\" xmlns:a=\"http://www.w3.org/2005/08/addressing\">";
    {
        SCOPED_TRACE("two messages give two holders");
        ZRN_SoapDocument document;
        auto* body = new ZRN_SoapBodyNotificationConsumerBinding;
        document.GetEnvelope().SetBody(body);
        // An unknown element directly under Notify is skipped, while one inside a
        // NotificationMessage makes the read fail, as the first case of the table below shows.
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument(Envelope("", open + holder + "<n:Extra/>" + holder + "</n:Notify>"), document));
        EXPECT_EQ(0, body->m_kind);
        ASSERT_TRUE(body->m_notify);
        ASSERT_EQ(2u, body->m_notify->m_NotificationMessage.size());
        const ZRN_WsnBaseNotificationMessageHolderType& first = *body->m_notify->m_NotificationMessage[0];
        // The three pointers are asserted together because the lines after this one follow them.
        ASSERT_TRUE(first.m_SubscriptionReference && first.m_Topic && first.m_Message);
        EXPECT_EQ(L"http://cam/sub", first.m_SubscriptionReference->m_Address);
        EXPECT_EQ(L"http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet", first.m_Topic->m_Dialect);
        EXPECT_FALSE(first.m_ProducerReference);
        std::string xml;
        ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(document, xml));
        EXPECT_EQ("", Lint(xml)) << xml;
        const std::string plain = Plain(xml);
        // The dialect comes back, but the topic's text and the content of the message do not: what
        // is written is not a full copy of what was received, and the elements come out empty.
        EXPECT_TRUE(Has(plain, "<Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet\"></Topic>"))
            << xml;
        EXPECT_FALSE(Has(plain, "Trigger")) << xml;
        EXPECT_TRUE(Has(plain, "<Message></Message>")) << xml;
    }
    // Two failures are kept apart. A Notify with a wrong child is a format error, while a body
    // that does not start with the Notify of the right namespace, an empty one included, is an
    // invalid method.
    const struct {
        const char* name;
        std::string body;
        ZRN_Status status;
    } cases[] = {
        {"an unknown child of a holder", open + "<n:NotificationMessage><n:Other/></n:NotificationMessage></n:Notify>",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"a body that is no Notify", "<n:Subscribe xmlns:n=\"" + kWsnt + "\"/>", ZRN_STATUS_SOAP_INVALID_METHOD},
        {"a Notify of another namespace", "<n:Notify xmlns:n=\"urn:other\"/>", ZRN_STATUS_SOAP_INVALID_METHOD},
        {"no element in the body", "", ZRN_STATUS_SOAP_INVALID_METHOD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZRN_SoapDocument document;
        document.GetEnvelope().SetBody(new ZRN_SoapBodyNotificationConsumerBinding);
        EXPECT_EQ(c.status, ReadDocument(Envelope("", c.body), document));
    }
}
