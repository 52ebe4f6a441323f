#include "platform/rtsp/RTSPURL.h"
#include <string.h>
#include <strings.h>
#include <charconv>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text of the URL for a reason: ASCII as it is, control characters as '?'.
std::string printableText(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

bool holdsSpaceOrControl(const std::string& text) {
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return true;
    return false;
}

void wipe(std::string& secret) {
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// Where the user information of the text after "rtsp://" ends: its '@', or npos when it has none.
size_t userInfoEnd(const std::string& rest) {
    const size_t lastAt = rest.rfind('@');
    if (lastAt == std::string::npos) return lastAt;
    const size_t firstSlash = rest.find('/');
    if (firstSlash == std::string::npos || lastAt < firstSlash) return lastAt;
    // An '@' behind the first '/': a password typed with a '/' when a ':' stands in front of it,
    // else a path that holds an '@' (whose user information, if any, ends before the '/').
    if (rest.find(':') < lastAt) return lastAt;
    return firstSlash == 0 ? std::string::npos : rest.rfind('@', firstSlash - 1);
}

}  // namespace

RTSPURL::~RTSPURL() { clear(); }

void RTSPURL::clear() {
    wipe(m_username);
    wipe(m_password);
    m_reason.clear();
    m_withoutCredentials.clear();
    m_host.clear();
    m_port = 554;
    m_path.clear();
}

std::string RTSPURL::percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool RTSPURL::parse(const char* url) {
    clear();
    std::string text = url != nullptr ? url : "";
    // The user information is taken out of whatever the text is, so that no reason and no log
    // line ever shows it.
    const bool rtspScheme = strncasecmp(text.c_str(), "rtsp://", 7) == 0;
    size_t start = 7;
    if (!rtspScheme) {
        const size_t scheme = text.find("://");
        start = scheme == std::string::npos ? 0 : scheme + 3;
    }
    std::string rest = text.substr(start);
    const size_t at = userInfoEnd(rest);
    std::string userInfo;
    if (at != std::string::npos) {
        userInfo = rest.substr(0, at);
        explicit_bzero(rest.data(), at + 1);
        rest.erase(0, at + 1);
    }
    m_withoutCredentials = text.substr(0, start) + rest;

    const size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    std::string portText;
    if (!rtspScheme) {
        m_reason = "it does not begin with rtsp://";
    } else if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos || (close + 1 < authority.size() && authority[close + 1] != ':'))
            m_reason = "its host address in brackets cannot be read";
        else
            m_reason = "its host " + printableText(authority.substr(0, close + 1)) +
                       " is an IPv6 address, and the client speaks IPv4 only";
    } else {
        const size_t colon = authority.find(':');
        m_host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
        if (m_host.empty()) m_reason = "it names no host";
    }
    if (m_reason.empty() && !portText.empty()) {
        const size_t digits = portText.find_first_not_of('0');
        unsigned value = 0;
        if (portText.find_first_not_of("0123456789") != std::string::npos) {
            m_reason = "the port '" + printableText(portText) + "' is not a number";
        } else if (digits == std::string::npos || portText.size() - digits > 5 ||
                   std::from_chars(portText.data() + digits, portText.data() + portText.size(), value).ec !=
                       std::errc() ||
                   value > 65535) {
            m_reason = "the port " + portText + " lies outside 1 to 65535";
        } else {
            m_port = static_cast<uint16_t>(value);
        }
    }
    if (m_reason.empty() && holdsSpaceOrControl(text)) m_reason = "it holds a space or a control character";
    if (m_reason.empty()) {
        m_path = slash == std::string::npos ? std::string() : rest.substr(slash);
        const size_t colon = userInfo.find(':');
        m_username = percentDecode(userInfo.substr(0, colon));
        if (colon != std::string::npos) {
            std::string encoded = userInfo.substr(colon + 1);
            m_password = percentDecode(encoded);
            wipe(encoded);
        }
    } else {
        m_host.clear();
        m_port = 554;
    }
    wipe(userInfo);
    wipe(text);
    return m_reason.empty();
}

std::string RTSPURL::requestURL() const {
    std::string url = "rtsp://" + m_host;
    if (m_port != 554) url.append(1, ':').append(std::to_string(m_port));
    return url.append(m_path);
}
