#include "http/SoapHeaderExtensionOasisSecurity.h"
#include <cstdio>
#include <ctime>
#include <new>
#include <string>
#include "core/Base64.h"
#include "core/Clock.h"
#include "core/HashSha1.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/SystemRandom.h"
#include "http/WsSecurity200401TypesTables.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlElement.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {

enum : int32_t { kUsernameToken = 0, kSecurity = 6 };

const wchar_t kPasswordDigestType[] =
    L"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
const wchar_t kBase64BinaryType[] =
    L"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";

void Wipe(std::wstring& text) {
    volatile wchar_t* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

void Wipe(std::string& text) {
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

// The wall clock's UTC time as xsd:dateTime, e.g. 2026-12-13T17:40:05Z.
std::string CreatedNow() {
    const int64_t micro = ZRN_Clock::GetWallClockMicroseconds();
    const time_t seconds = static_cast<time_t>(micro / 1000000);
    tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

ZRN_Status WriteTextElement(ZRN_XmlWriter& writer, const wchar_t* name, const std::wstring& value,
                            const wchar_t* attribute, const wchar_t* attributeValue) {
    ZRN_XmlElement element;
    element.Set(name, value.c_str());
    element.SetKind(ZRN_XmlElement::ZRN_KIND_START);
    if (attribute) element.AddAttribute(attribute, attributeValue);
    const ZRN_Status status = writer.WriteElement(element);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_SoapHeaderExtensionOasisSecurity::~ZRN_SoapHeaderExtensionOasisSecurity() { Wipe(m_password); }

void ZRN_SoapHeaderExtensionOasisSecurity::SetCredentials(const std::wstring& user, const std::wstring& password) {
    Wipe(m_password);
    m_user = user;
    m_password = password;
}

ZRN_Status ZRN_SoapHeaderExtensionOasisSecurity::Write(ZRN_XmlWriter& writer) {
    if (m_user.empty()) return ZRN_STATUS_OK;
    uint8_t nonce[16];
    ZRN_Status status = OsRandomBytes(nonce, sizeof(nonce));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    const std::string created = CreatedNow();
    std::string password;
    status = WideToUtf8(m_password.c_str(), password, ZRN_CONVERT_STRICT);
    if (status != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"WS-Security - the password cannot be written as UTF-8");
        return ZRN_FAIL(status);
    }
    uint8_t digest[20];
    const void* parts[] = {nonce, created.data(), password.data()};
    const size_t lengths[] = {sizeof(nonce), created.size(), password.size()};
    status = HashSha1Parts(parts, lengths, 3, digest);
    Wipe(password);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    std::string digestText;
    std::string nonceText;
    status = Base64Encode(digest, sizeof(digest), digestText);
    if (status == ZRN_STATUS_OK) status = Base64Encode(nonce, sizeof(nonce), nonceText);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    ZRN_XmlElement security;
    security.Set(L"wsse:Security", nullptr);
    security.SetKind(ZRN_XmlElement::ZRN_KIND_START);
    security.AddAttribute(L"xmlns:wsse", ZRN_NAMESPACE_WSSE);
    security.AddAttribute(L"xmlns:wsu", ZRN_NAMESPACE_WSU);
    ZRN_XmlElement token;
    token.Set(L"wsse:UsernameToken", nullptr);
    token.SetKind(ZRN_XmlElement::ZRN_KIND_START);
    std::wstring digestWide(digestText.begin(), digestText.end());
    std::wstring nonceWide(nonceText.begin(), nonceText.end());
    const std::wstring createdWide(created.begin(), created.end());
    status = writer.WriteStartElement(security);
    if (status == ZRN_STATUS_OK) status = writer.WriteStartElement(token);
    if (status == ZRN_STATUS_OK) status = WriteTextElement(writer, L"wsse:Username", m_user, nullptr, nullptr);
    if (status == ZRN_STATUS_OK)
        status = WriteTextElement(writer, L"wsse:Password", digestWide, L"Type", kPasswordDigestType);
    if (status == ZRN_STATUS_OK)
        status = WriteTextElement(writer, L"wsse:Nonce", nonceWide, L"EncodingType", kBase64BinaryType);
    if (status == ZRN_STATUS_OK) status = WriteTextElement(writer, L"wsu:Created", createdWide, nullptr, nullptr);
    if (status == ZRN_STATUS_OK) status = writer.WriteEndElement();
    if (status == ZRN_STATUS_OK) status = writer.WriteEndElement();
    Wipe(digestWide);
    Wipe(digestText);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_SoapHeaderExtensionOasisSecurity::ZRN_SoapHeaderExtensionOasisSecurity() = default;

const TokenTableEntry* ZRN_SoapHeaderExtensionOasisSecurity::GetElementTable() const {
    return ZRN_TokenWsSecElements().GetTokenTable();
}

ZRN_Status ZRN_SoapHeaderExtensionOasisSecurity::Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope&) {
    ZRN_TokenWsSecElements token;
    ZRN_Status status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (token.GetIdentifier() != kSecurity || token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END) {
        // Another WS-Security element used as a header entry.
        status = token.SkipElement(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        return ZRN_STATUS_OK;
    }
    m_tokenRead = false;
    if (token.IsEmptyElement()) return ZRN_STATUS_OK;
    ZRN_TokenWsSecElements child;
    for (;;) {
        status = child.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = child.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (child.IsEndOf(token)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (child.GetIdentifier() == kUsernameToken && kind != ZRN_XmlElement::ZRN_KIND_COMMENT) {
            status = m_token.Read(reader, child);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_tokenRead = true;
            continue;
        }
        status = child.SkipElement(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

void ZRN_SoapHeaderExtensionOasisSecurity::Clear() {
    Wipe(m_password);
    m_user.clear();
    Wipe(m_token.m_Password);
    // A record cannot be assigned: the token is made anew in its place.
    m_token.~ZRN_OnvifSecurityUsernameToken();
    new (&m_token) ZRN_OnvifSecurityUsernameToken();
    m_tokenRead = false;
}
