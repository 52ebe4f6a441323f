#pragma once
#include "core/Status.h"
#include "http/SoapHeaderExtension.h"
#include "http/WsSecurity200401Types.h"

// The WS-Security header of a SOAP envelope. Reading: a Security element's UsernameToken is read
// into the one token (a later token overwrites what it holds, the rest stays), every other child is
// skipped; the values are stored, never compared, never trusted and never logged. Writing: without
// credentials nothing is written; with a user name, a Security element with a UsernameToken of
// that user, its PasswordDigest Base64(SHA-1(nonce + Created + password)), a Nonce of 16 bytes
// from the kernel's generator in Base64 and wsu:Created as the UTC time of the wall clock; each
// Write makes a new nonce. Type and EncodingType are written without prefix.
class ZRN_SoapHeaderExtensionOasisSecurity : public ZRN_SoapHeaderExtension {
public:
    ZRN_SoapHeaderExtensionOasisSecurity();
    ~ZRN_SoapHeaderExtensionOasisSecurity() override;
    // Back to the state of a new extension: no credentials (the password wiped), no token read.
    void Clear();

    const TokenTableEntry* GetElementTable() const override;
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope& envelope) override;
    ZRN_Status Write(ZRN_XmlWriter& writer) override;

    // The user and password written on requests; an empty user writes no header. The password
    // is wiped from memory when replaced and when the extension goes.
    void SetCredentials(const std::wstring& user, const std::wstring& password);
    bool HasCredentials() const { return !m_user.empty(); }

    ZRN_OnvifSecurityUsernameToken m_token;
    // A UsernameToken was read from the last Security element.
    bool m_tokenRead = false;

private:
    std::wstring m_user;
    std::wstring m_password;
};
