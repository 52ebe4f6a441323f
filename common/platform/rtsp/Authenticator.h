#pragma once
#include <cstdint>
#include <string>

// Credentials of an RTSP client and the state of the server's challenge: Basic, and Digest of
// RFC 2617 (with or without qop=auth, MD5 or MD5-sess). The password may be given as the digest
// hash of user name, realm and password (32 hexadecimal digits, the HA1 of RFC 2617); it is then
// used as that hash for Digest and never for Basic, which would send it in the clear.
// Secrets never leave the object except inside an Authorization header value.
class Authenticator {
public:
    Authenticator() = default;
    Authenticator(const char* username, const char* password, bool passwordIsMD5 = false);
    Authenticator(const Authenticator& other);
    Authenticator& operator=(const Authenticator& other);
    ~Authenticator();

    void setUsernameAndPassword(const char* username, const char* password, bool passwordIsMD5 = false);
    // Forgets the challenge (realm, nonce and the rest); the credentials stay.
    void reset();

    // Takes a challenge from the value of a WWW-Authenticate header. A Digest challenge replaces a
    // Basic one, never the other way round. False for a scheme or algorithm that is not supported.
    bool takeChallenge(const char* headerValue);
    void setRealmAndNonce(const char* realm, const char* nonce);
    // How many requests answered the current nonce already: the next Digest answer counts one more
    // (nc), so that a challenge kept beyond this object goes on where it stood.
    void setNonceCount(uint32_t answered) { m_nonceCount = answered; }

    // The value of the Authorization header for a request, empty while there is no challenge, for
    // Basic with a password given as its hash, or when the user name cannot be sent (control
    // characters, or a quote or colon where not allowed).
    std::string createAuthorizationHeader(const char* cmd, const char* url);
    // The 32-digit Digest response for a request with the current challenge; cnonce and nc are
    // used only with qop=auth.
    std::string computeDigestResponse(const char* cmd, const char* url, const char* cnonce, const char* nc) const;

    const char* username() const { return m_username.c_str(); }
    const char* realm() const { return m_realm.c_str(); }
    const char* nonce() const { return m_nonce.c_str(); }
    const char* qop() const { return m_qop.c_str(); }
    bool passwordIsMD5() const { return m_passwordIsMD5; }
    bool isDigest() const { return m_digest; }
    bool hasChallenge() const { return m_hasChallenge; }
    bool stale() const { return m_stale; }
    bool hasCredentials() const { return !m_username.empty() || !m_password.empty(); }

private:
    void wipe();

    std::string m_username;
    std::string m_password;
    bool m_passwordIsMD5 = false;
    bool m_hasChallenge = false;
    bool m_digest = false;
    bool m_stale = false;
    bool m_sess = false;
    std::string m_realm;
    std::string m_nonce;
    std::string m_opaque;
    std::string m_qop;        // "auth" when the server offered it, else empty
    std::string m_algorithm;  // as the server named it, empty when not named
    uint32_t m_nonceCount = 0;
};
