/*
 * Answers the authentication challenges of an RTSP server. takeChallenge parses a header value
 * into the stored realm, nonce and options, and createAuthorizationHeader combines them with the
 * credentials, through computeDigestResponse when the scheme is Digest. A challenge must therefore
 * be taken, or set by hand, before a header can be made. The nonce count ties requests together:
 * it grows with the answers that carry a client nonce and starts again when a new nonce arrives.
 * Credentials and the intermediate strings built from them are overwritten before they are
 * released.
 */
#include "platform/rtsp/Authenticator.h"
#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>
#include "core/Base64.h"
#include "platform/rtsp/MD5.h"

namespace {

// explicit_bzero is used because a plain memset of memory that is not read again may be optimised
// away. The bytes are overwritten before clear, which sets the size to 0.
void wipeString(std::string& s) {
    if (!s.empty()) explicit_bzero(s.data(), s.size());
    s.clear();
}

// A line break inside a value would end the header line early. The unsigned type keeps bytes from
// 0x80 up, as in UTF-8 names, from comparing as negative and being refused.
bool hasControlCharacter(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// A quoted-string with backslash escapes for a header parameter.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // The name a"b becomes "a\"b", so the receiver does not take the inner quote for the end.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Parameters of one challenge: name=value or name="value", comma separated.
struct Param {
    std::string name;
    std::string value;
};

// Commas are skipped like blanks, so empty list elements do no harm.
const char* skipSpace(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    return p;
}

// Names are lowered for the comparisons in takeChallenge, while values keep their case. In
// realm="x", Basic realm="y" the word Basic is followed by a blank and no "=", so parsing ends
// there with only the first realm.
std::vector<Param> parseParams(const char* p) {
    std::vector<Param> params;
    for (;;) {
        p = skipSpace(p);
        if (*p == 0) break;
        Param param;
        while (*p != 0 && *p != '=' && *p != ',' && *p != ' ') param.name += static_cast<char>(std::tolower(*p++));
        while (*p == ' ') ++p;
        if (*p == '=') {
            ++p;
            while (*p == ' ') ++p;
            if (*p == '"') {
                ++p;
                while (*p != 0 && *p != '"') {
                    // The backslash is dropped and the next character taken as it is, even a
                    // quote. The test for 0 keeps a final backslash from leading past the end of
                    // the text.
                    if (*p == '\\' && p[1] != 0) ++p;
                    param.value += *p++;
                }
                if (*p == '"') ++p;
            } else {
                while (*p != 0 && *p != ',' && *p != ' ') param.value += *p++;
            }
        } else if (*p != 0 && *p != ',') {
            // A token without '=': the start of another challenge; stop here.
            break;
        }
        // A name directly followed by a comma or the end is kept with an empty value.
        params.push_back(std::move(param));
    }
    return params;
}

}  // namespace

Authenticator::Authenticator(const char* username, const char* password, bool passwordIsMD5) {
    setUsernameAndPassword(username, password, passwordIsMD5);
}

// The members start from their default values, so the wipe inside the assignment finds empty
// strings.
Authenticator::Authenticator(const Authenticator& other) {
    *this = other;
}

Authenticator& Authenticator::operator=(const Authenticator& other) {
    // Without this test, assigning an object to itself would wipe the values before they are
    // copied.
    if (this == &other) return *this;
    wipe();
    m_username = other.m_username;
    m_password = other.m_password;
    m_passwordIsMD5 = other.m_passwordIsMD5;
    m_hasChallenge = other.m_hasChallenge;
    m_digest = other.m_digest;
    m_stale = other.m_stale;
    m_sess = other.m_sess;
    m_realm = other.m_realm;
    m_nonce = other.m_nonce;
    m_opaque = other.m_opaque;
    m_qop = other.m_qop;
    m_algorithm = other.m_algorithm;
    m_nonceCount = other.m_nonceCount;
    return *this;
}

Authenticator::~Authenticator() {
    wipe();
}

void Authenticator::wipe() {
    wipeString(m_username);
    wipeString(m_password);
    reset();
}

// Null counts as empty. The old strings are overwritten first, so the arguments must not point
// into this object, as the result of username() does. The challenge is left as it is.
void Authenticator::setUsernameAndPassword(const char* username, const char* password, bool passwordIsMD5) {
    wipeString(m_username);
    wipeString(m_password);
    m_username = username != nullptr ? username : "";
    m_password = password != nullptr ? password : "";
    m_passwordIsMD5 = passwordIsMD5;
}

void Authenticator::reset() {
    m_hasChallenge = false;
    // Clearing this flag also lets takeChallenge accept Basic again.
    m_digest = false;
    m_stale = false;
    m_sess = false;
    wipeString(m_realm);
    wipeString(m_nonce);
    wipeString(m_opaque);
    m_qop.clear();
    m_algorithm.clear();
    m_nonceCount = 0;
}

void Authenticator::setRealmAndNonce(const char* realm, const char* nonce) {
    m_realm = realm != nullptr ? realm : "";
    m_nonce = nonce != nullptr ? nonce : "";
    m_digest = nonce != nullptr;
    m_hasChallenge = true;
    // The count starts at zero here, so setNonceCount has to be called after this method to have
    // an effect.
    m_nonceCount = 0;
}

// Values are gathered in locals and stored only once they have passed the checks, so a refused
// challenge leaves the previous one in force.
bool Authenticator::takeChallenge(const char* headerValue) {
    if (headerValue == nullptr) return false;
    const char* p = headerValue;
    while (*p == ' ') ++p;
    // The scheme must be followed by a blank or the end, so a longer word that merely starts with
    // it does not match.
    if (strncasecmp(p, "Digest", 6) == 0 && (p[6] == ' ' || p[6] == 0)) {
        std::string realm, nonce, opaque, qop, algorithm;
        bool stale = false, haveNonce = false;
        for (const Param& param : parseParams(p + 6)) {
            if (param.name == "realm") realm = param.value;
            else if (param.name == "nonce") { nonce = param.value; haveNonce = true; }
            else if (param.name == "opaque") opaque = param.value;
            else if (param.name == "algorithm") algorithm = param.value;
            else if (param.name == "stale") stale = strcasecmp(param.value.c_str(), "true") == 0;
            else if (param.name == "qop") {
                // A list such as "auth,auth-int": only auth is used.
                const std::string& v = param.value;
                for (size_t start = 0; start <= v.size();) {
                    size_t end = v.find(',', start);
                    // The last item runs to the end, and start then becomes size + 1, which ends
                    // the loop. For "auth, auth-int" (14 characters) start takes the values 0, 5
                    // and 15.
                    if (end == std::string::npos) end = v.size();
                    std::string item = v.substr(start, end - start);
                    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
                    while (!item.empty() && item.back() == ' ') item.pop_back();
                    if (strcasecmp(item.c_str(), "auth") == 0) qop = "auth";
                    start = end + 1;
                }
            }
        }
        bool sess = false;
        if (!algorithm.empty()) {
            if (strcasecmp(algorithm.c_str(), "MD5-sess") == 0) sess = true;
            else if (strcasecmp(algorithm.c_str(), "MD5") != 0) return false;
        }
        if (!haveNonce || hasControlCharacter(realm) || hasControlCharacter(nonce) || hasControlCharacter(opaque))
            return false;
        // This must be worked out before m_nonce is replaced. A server may repeat its nonce, for
        // example with another realm, and the count for that nonce has to go on rising.
        bool sameNonce = m_digest && nonce == m_nonce;
        m_realm = realm;
        m_nonce = nonce;
        m_opaque = opaque;
        m_qop = qop;
        m_algorithm = algorithm;
        m_sess = sess;
        m_stale = stale;
        m_digest = true;
        m_hasChallenge = true;
        if (!sameNonce) m_nonceCount = 0;
        return true;
    }
    if (strncasecmp(p, "Basic", 5) == 0 && (p[5] == ' ' || p[5] == 0)) {
        // The result is true although nothing changes, so a server that offers both schemes ends
        // up with Digest in either order of its headers.
        if (m_digest) return true;  // never fall back from Digest to Basic
        std::string realm;
        for (const Param& param : parseParams(p + 5))
            if (param.name == "realm") realm = param.value;
        if (hasControlCharacter(realm)) return false;
        m_realm = realm;
        m_digest = false;
        m_hasChallenge = true;
        return true;
    }
    return false;
}

// Hashes HA1:nonce:HA2, or HA1:nonce:nc:cnonce:auth:HA2 when qop is set. cmd and url must not be
// null and have to match the request that is sent, since both go into HA2.
std::string Authenticator::computeDigestResponse(const char* cmd, const char* url, const char* cnonce,
                                                 const char* nc) const {
    std::string ha1;
    if (m_passwordIsMD5) {
        ha1 = m_password;
        // The hash goes into the next digest as text, so upper-case digits would give a different
        // response.
        for (char& c : ha1) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
        std::string a1 = m_username + ":" + m_realm + ":" + m_password;
        ha1 = MD5::hex(a1);
        wipeString(a1);
    }
    // The session form hashes HA1 again with both nonces, so cnonce matters here even when qop is
    // empty.
    if (m_sess) {
        std::string a1 = ha1 + ":" + m_nonce + ":" + (cnonce != nullptr ? cnonce : "");
        wipeString(ha1);
        ha1 = MD5::hex(a1);
        wipeString(a1);
    }
    std::string ha2 = MD5::hex(std::string(cmd) + ":" + url);
    std::string text = ha1 + ":" + m_nonce + ":";
    if (!m_qop.empty()) text += std::string(nc != nullptr ? nc : "") + ":" + (cnonce != nullptr ? cnonce : "") + ":" + m_qop + ":";
    text += ha2;
    std::string response = MD5::hex(text);
    wipeString(ha1);
    wipeString(text);
    return response;
}

std::string Authenticator::createAuthorizationHeader(const char* cmd, const char* url) {
    // An empty result tells the caller that no header can be sent.
    if (!m_hasChallenge || hasControlCharacter(m_username) || hasControlCharacter(m_password)) return {};
    if (!m_digest) {
        // Basic needs the password itself, which a hash cannot give back, and the receiver splits
        // the pair at the first colon, so a user name must not contain one.
        if (m_passwordIsMD5 || m_username.find(':') != std::string::npos) return {};
        std::string credentials = m_username + ":" + m_password;
        std::string encoded;
        ZRN_Status status = Base64EncodeBytes(credentials.data(), credentials.size(), encoded);
        // Wiping comes before the status check so that the failure path is covered too.
        wipeString(credentials);
        if (status != ZRN_STATUS_OK) return {};
        std::string header = "Basic " + encoded;
        wipeString(encoded);
        return header;
    }
    std::string cnonce, nc;
    if (!m_qop.empty() || m_sess) {
        std::random_device random;
        char buffer[20];
        // Two 32-bit values give 16 hexadecimal digits, which fit the buffer with their
        // terminator.
        std::snprintf(buffer, sizeof buffer, "%08x%08x", random(), random());
        cnonce = buffer;
        // The count is raised before use: the first answer to a nonce carries 00000001, and after
        // setNonceCount(4) the next carries 00000005. Each call uses up one number, so a header
        // should be made once per request.
        std::snprintf(buffer, sizeof buffer, "%08x", ++m_nonceCount);
        nc = buffer;
    }
    std::string response = computeDigestResponse(cmd, url, cnonce.c_str(), nc.c_str());
    std::string header = "Digest username=" + quote(m_username) + ", realm=" + quote(m_realm) +
                         ", nonce=" + quote(m_nonce) + ", uri=" + quote(url) + ", response=" + quote(response);
    if (!m_algorithm.empty()) header += ", algorithm=" + m_algorithm;
    if (!m_opaque.empty()) header += ", opaque=" + quote(m_opaque);
    // nc and cnonce must be the same strings that went into the response, because the server
    // repeats the calculation with them.
    if (!m_qop.empty()) header += ", qop=" + m_qop + ", nc=" + nc + ", cnonce=" + quote(cnonce);
    wipeString(response);
    return header;
}
