/*
 * Writes the WS-Security header from the stored credentials and reads the UsernameToken of a
 * received one into m_token. Write first gathers nonce, time and password, hashes them and encodes
 * the results, and only then starts the XML, so a failure up to that point leaves the writer
 * untouched. Writing uses only m_user and m_password, reading only m_token and m_tokenRead, so
 * neither direction disturbs the other; Clear resets both.
 */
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

// Identifiers from the table of ZRN_TokenWsSecElements, which Read compares against; they must
// agree with its rows.
enum : int32_t { kUsernameToken = 0, kSecurity = 6 };

const std::wstring kSecurityTypeName = L"Type";
const std::wstring kSecurityEncodingTypeName = L"EncodingType";
const std::wstring kSecurityWsseDeclaration = L"xmlns:wsse";
const std::wstring kSecurityWsuDeclaration = L"xmlns:wsu";
const std::wstring kPasswordDigestType =
    L"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
const std::wstring kBase64BinaryType =
    L"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";

// Writing through a volatile pointer keeps the compiler from dropping the zeros as dead stores;
// clear() alone sets the length and leaves the characters in the buffer.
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

// The wall clock's UTC time as xsd:dateTime, e.g. 2026-12-13T17:40:05Z; the length comes back.
size_t CreatedNow(char (&text)[96]) {
    // Division drops the fraction of a second: 1,500,000 microseconds count as second 1.
    const int64_t micro = ZRN_Clock::GetWallClockMicroseconds();
    const time_t seconds = static_cast<time_t>(micro / 1000000);
    tm utc{};
    gmtime_r(&seconds, &utc);
    const int year = utc.tm_year + 1900;
    // The digit code below handles only years of four digits without a sign. For the others the
    // buffer is still large enough: six numbers of at most 11 characters and six separators make
    // 72, plus the terminator.
    if (year < 0 || year > 9999) {
        const int length = std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02dZ", year, utc.tm_mon + 1,
                                         utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        return length > 0 ? static_cast<size_t>(length) : 0;
    }
    // The usual years without the formatter, digit by digit.
    auto put = [&text](size_t at, int value, size_t digits) {
        // Fills the field from its last digit backwards, which gives the leading zeros: put(5, 7,
        // 2) sets text[6] to '7' and then text[5] to '0'.
        for (size_t k = digits; k-- > 0; value /= 10) text[at + k] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, utc.tm_mon + 1, 2);
    text[7] = '-';
    put(8, utc.tm_mday, 2);
    text[10] = 'T';
    put(11, utc.tm_hour, 2);
    text[13] = ':';
    put(14, utc.tm_min, 2);
    text[16] = ':';
    put(17, utc.tm_sec, 2);
    text[19] = 'Z';
    // The terminator is not part of the returned 20; hash and XML both go by the returned length.
    text[20] = 0;
    return 20;
}

// One element of the header, written with its value as the caller left it in the element; the
// element's storage serves every element of the header in turn.
ZRN_Status WriteSecurityElement(ZRN_XmlWriter& writer, ZRN_XmlElement& element, const wchar_t* name, bool complete,
                                const std::wstring* attribute = nullptr, const std::wstring* attributeValue = nullptr) {
    element.GetNameBuffer().assign(name);
    ZRN_XmlElement::Attributes& attributes = element.GetAttributesBuffer();
    if (attribute) {
        attributes.resize(1);
        attributes[0].first = *attribute;
        attributes[0].second = *attributeValue;
    } else {
        // The shared element still carries the attributes of the one written before. Without this,
        // the xmlns declarations of Security would be repeated on UsernameToken.
        attributes.clear();
    }
    // A complete element is written with its value and closed; otherwise only the start tag goes
    // out, and the caller owes a WriteEndElement.
    const ZRN_Status status = complete ? writer.WriteElement(element) : writer.WriteStartElement(element);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_SoapHeaderExtensionOasisSecurity::~ZRN_SoapHeaderExtensionOasisSecurity() { Wipe(m_password); }

void ZRN_SoapHeaderExtensionOasisSecurity::SetCredentials(const std::wstring& user, const std::wstring& password) {
    // Wiped before the assignment, because a longer password could make the string take a new
    // buffer and release the old one with its characters intact.
    Wipe(m_password);
    m_user = user;
    m_password = password;
}

ZRN_Status ZRN_SoapHeaderExtensionOasisSecurity::Write(ZRN_XmlWriter& writer) {
    if (m_user.empty()) return ZRN_STATUS_OK;
    uint8_t nonce[16];
    // With a new nonce, two requests made in the same second with the same password still carry
    // different digests.
    ZRN_Status status = OsRandomBytes(nonce, sizeof(nonce));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    char created[96];
    const size_t createdLength = CreatedNow(created);
    std::string password;
    // Strict conversion refuses a password that has no exact UTF-8 form; hashing an altered one
    // would give a digest the receiver cannot match.
    status = WideToUtf8(m_password.c_str(), password, ZRN_CONVERT_STRICT);
    if (status != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"WS-Security - the password cannot be written as UTF-8");
        return ZRN_FAIL(status);
    }
    uint8_t digest[20];
    // The order and the bytes are fixed by the receiver, which repeats the hash: the 16 raw nonce
    // bytes, not their Base64 text, then the creation time exactly as sent below, then the
    // password. With a password of 8 bytes that is 16 + 20 + 8 = 44 bytes.
    const void* parts[] = {nonce, created, password.data()};
    const size_t lengths[] = {sizeof(nonce), createdLength, password.size()};
    status = HashSha1Parts(parts, lengths, 3, digest);
    // Wiped before the status is looked at, so a failed hash leaves no UTF-8 copy behind either.
    Wipe(password);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    std::string digestText;
    std::string nonceText;
    // The 20 digest bytes become 28 characters and the 16 nonce bytes 24.
    status = Base64Encode(digest, sizeof(digest), digestText);
    if (status == ZRN_STATUS_OK) status = Base64Encode(nonce, sizeof(nonce), nonceText);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);

    ZRN_XmlElement element;
    element.SetKind(ZRN_XmlElement::ZRN_KIND_START);
    // Both references point into the element, so whatever is put into them is what the next write
    // sends.
    std::wstring& value = element.GetValueBuffer();
    ZRN_XmlElement::Attributes& attributes = element.GetAttributesBuffer();
    attributes.reserve(2);
    // The names below carry the prefixes wsse and wsu literally, so both must be declared on this
    // outermost element.
    attributes.emplace_back(kSecurityWsseDeclaration, ZRN_NAMESPACE_WSSE);
    attributes.emplace_back(kSecurityWsuDeclaration, ZRN_NAMESPACE_WSU);
    element.GetNameBuffer().assign(L"wsse:Security");
    status = writer.WriteStartElement(element);
    if (status == ZRN_STATUS_OK) status = WriteSecurityElement(writer, element, L"wsse:UsernameToken", false);
    if (status == ZRN_STATUS_OK) {
        value.assign(m_user.c_str());  // up to a NUL, as the text of an element goes
        status = WriteSecurityElement(writer, element, L"wsse:Username", true);
    }
    if (status == ZRN_STATUS_OK) {
        value.assign(digestText.begin(), digestText.end());
        status = WriteSecurityElement(writer, element, L"wsse:Password", true, &kSecurityTypeName, &kPasswordDigestType);
        // The nonce text is shorter than the digest text, 24 characters against 28, so without the
        // wipe the end of the digest would stay in the buffer.
        Wipe(value);
    }
    if (status == ZRN_STATUS_OK) {
        value.assign(nonceText.begin(), nonceText.end());
        status = WriteSecurityElement(writer, element, L"wsse:Nonce", true, &kSecurityEncodingTypeName,
                                      &kBase64BinaryType);
    }
    if (status == ZRN_STATUS_OK) {
        // Uses the same buffer and length that went into the hash; reading the clock again could
        // give another second and a digest that no longer fits.
        value.assign(created, created + createdLength);
        status = WriteSecurityElement(writer, element, L"wsu:Created", true);
    }
    // The first call closes UsernameToken, the second Security.
    if (status == ZRN_STATUS_OK) status = writer.WriteEndElement();
    if (status == ZRN_STATUS_OK) status = writer.WriteEndElement();
    Wipe(value);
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
    // The envelope chooses the extension by namespace, so elements other than Security can arrive
    // here. They are consumed whole, which leaves the reader at the next header entry.
    if (token.GetIdentifier() != kSecurity || token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END) {
        // Another WS-Security element used as a header entry.
        status = token.SkipElement(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        return ZRN_STATUS_OK;
    }
    // Reset before the check for an empty element, so an empty Security also counts as one without
    // a token. m_token keeps its older values then, so look at this mark before using them.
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
        // The identifier alone does not decide: a comment is ruled out by its kind and goes to
        // SkipElement with the other children.
        if (child.GetIdentifier() == kUsernameToken && kind != ZRN_XmlElement::ZRN_KIND_COMMENT) {
            status = m_token.Read(reader, child);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            // Set only after the whole token was read; a failure part way does not set it, though
            // m_token may already have changed.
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
    // The received password is wiped while the token still owns its memory; the destructor below
    // would release it as it is.
    Wipe(m_token.m_Password);
    // A record cannot be assigned: the token is made anew in its place.
    m_token.~ZRN_OnvifSecurityUsernameToken();
    // Built at the same address, so m_token is again a live object before anything else uses it.
    new (&m_token) ZRN_OnvifSecurityUsernameToken();
    m_tokenRead = false;
}
