#include "platform/rtsp/RTSPURL.h"
#include <string.h>
#include <strings.h>
#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace {

constexpr size_t npos = std::string_view::npos;
// What ends an authority: a path, a query or a fragment.
constexpr char kAuthorityEnds[] = "/?#";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decoded(std::string_view text) {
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

// Text of the URL for a reason: ASCII as it is, control characters as '?'.
std::string printableText(std::string_view text) {
    std::string out(text);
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

// Why a port text (after its ':') is no port of 1 to 65535, empty when it is one.
std::string portReason(std::string_view text, uint16_t& port) {
    if (text.find_first_not_of("0123456789") != npos) return "the port '" + printableText(text) + "' is not a number";
    const size_t digits = text.find_first_not_of('0');
    unsigned value = 0;
    if (digits == npos || text.size() - digits > 5 ||
        std::from_chars(text.data() + digits, text.data() + text.size(), value).ec != std::errc() || value > 65535)
        return "the port " + std::string(text) + " lies outside 1 to 65535";
    port = static_cast<uint16_t>(value);
    return std::string();
}

// What the host and port of an authority (less its user information) say.
struct HostPort {
    // Why the client cannot use them; empty when it can.
    std::string reason;
    // A host with no port, an empty one or one of 1 to 65535, as RFC 3986 reads them: the server a
    // URL names, an IPv6 address in brackets too.
    bool names = false;
    // The host is an address in brackets that can be read.
    bool ipv6 = false;
    std::string host;
    uint16_t port = 554;
};

HostPort readHostPort(std::string_view text) {
    HostPort out;
    size_t portAt = npos;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == npos || (close + 1 < text.size() && text[close + 1] != ':')) {
            out.reason = "its host address in brackets cannot be read";
            return out;
        }
        out.ipv6 = true;
        out.reason = "its host " + printableText(text.substr(0, close + 1)) +
                     " is an IPv6 address, and the client speaks IPv4 only";
        if (close + 1 < text.size()) portAt = close + 2;
    } else {
        const size_t colon = text.find(':');
        out.host = std::string(text.substr(0, colon));
        if (out.host.empty()) {
            out.reason = "it names no host";
            return out;
        }
        if (colon != npos) portAt = colon + 1;
    }
    // No port, or an empty one (a ':' with nothing behind it): the default port, as RFC 3986 reads
    // it.
    if (portAt == npos || portAt == text.size()) {
        out.names = true;
        return out;
    }
    uint16_t port = 554;
    const std::string why = portReason(text.substr(portAt), port);
    out.names = why.empty();
    if (out.reason.empty()) {
        out.reason = why;
        if (why.empty()) out.port = port;
    }
    if (!out.reason.empty()) out.host.clear();
    return out;
}

// The reading of the text after the scheme: where its user information ends (the '@', npos for
// none) and where its host and port stand.
struct Reading {
    bool read = false;
    // Not read: more than one '@' behind the first '/', '?' or '#' is followed by a host for a
    // password typed with what ends an authority.
    bool ambiguous = false;
    // Not read: "name:" with nothing behind its ':' and no user information before a path in which
    // an '@' is followed by a host: as much a host with an empty port as a user name before a
    // password that begins with a '/', '?' or '#'.
    bool emptyPortOrPassword = false;
    size_t userEnd = npos;
    size_t hostEnd = 0;
    HostPort hostPort;
};

Reading readAuthority(std::string_view rest) {
    Reading out;
    const size_t firstEnd = rest.find_first_of(kAuthorityEnds);
    const size_t authorityEnd = firstEnd == npos ? rest.size() : firstEnd;
    // A password typed with a '/', '?' or '#': "user:pass/word@host[:port]...", the user name
    // holding none of them and no '@'. Its user information ends at an '@' followed by a host
    // and a port, which the text must hold once.
    Reading typed;
    int found = 0;
    const size_t colon = rest.find(':');
    if (firstEnd != npos && colon != npos && colon < rest.find_first_of("@/?#")) {
        for (size_t at = rest.find('@', firstEnd); at != npos && found < 2; at = rest.find('@', at + 1)) {
            const size_t end = rest.find_first_of("@/?#", at + 1);
            if (end != npos && rest[end] == '@') continue;
            const size_t hostEnd = end == npos ? rest.size() : end;
            HostPort candidate = readHostPort(rest.substr(at + 1, hostEnd - at - 1));
            if (!candidate.names) continue;
            if (++found > 1) break;
            typed.userEnd = at;
            typed.hostEnd = hostEnd;
            typed.hostPort = std::move(candidate);
        }
    }
    const size_t rfcAt = rest.substr(0, authorityEnd).rfind('@');
    const size_t rfcHost = rfcAt == npos ? 0 : rfcAt + 1;
    HostPort rfc = readHostPort(rest.substr(rfcHost, authorityEnd - rfcHost));
    // RFC 3986's reading wherever it names a server, with an empty port too (the default port).
    // An address in brackets names its server whatever its port says: the URL is refused for it,
    // never read another way.
    if (rfc.names || rfc.ipv6) {
        // "name:" alone before a path whose '@' is followed by a host can be read either way:
        // neither server is given anything.
        if (found > 0 && rfcAt == npos && !rfc.ipv6 && rest[authorityEnd - 1] == ':') {
            out.emptyPortOrPassword = true;
            return out;
        }
        out.read = true;
        out.userEnd = rfcAt;
        out.hostEnd = authorityEnd;
        out.hostPort = std::move(rfc);
        return out;
    }
    if (found == 1) {
        typed.read = true;
        return typed;
    }
    out.ambiguous = found > 1;
    return out;
}

}  // namespace

RTSPURL::~RTSPURL() { clear(); }

void RTSPURL::clear() {
    wipe(m_username);
    wipe(m_password);
    m_reason.clear();
    m_withoutCredentials.clear();
    m_forLog.clear();
    m_host.clear();
    m_port = 554;
    m_path.clear();
    m_passwordBegin = m_passwordEnd = 0;
    m_hostIsIPv6 = false;
}

std::string RTSPURL::percentDecode(const std::string& text) { return decoded(text); }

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
    const std::string_view rest = std::string_view(text).substr(start);
    Reading reading = readAuthority(rest);

    std::string_view userInfo;
    size_t shownFrom = 0;
    std::string unreadReason;
    if (reading.read) {
        if (reading.userEnd != npos) {
            userInfo = rest.substr(0, reading.userEnd);
            shownFrom = reading.userEnd + 1;
        }
    } else {
        // No host can be told: whatever stands before the last '@' may be a password.
        const size_t lastAt = rest.rfind('@');
        if (lastAt != npos) {
            userInfo = rest.substr(0, lastAt);
            shownFrom = lastAt + 1;
        }
        if (reading.ambiguous) {
            unreadReason = "its user information cannot be told from its path: write each '/', '?', '#' and '@' of a "
                           "password as %2F, %3F, %23 and %40";
        } else if (reading.emptyPortOrPassword) {
            unreadReason = "the ':' before its path may end an empty port or begin a password: leave out the ':' of an "
                           "empty port, or write each '/', '?', '#' and '@' of a password as %2F, %3F, %23 and %40";
        } else {
            const size_t end = rest.find_first_of(kAuthorityEnds, shownFrom);
            unreadReason = readHostPort(rest.substr(shownFrom, (end == npos ? rest.size() : end) - shownFrom)).reason;
            if (unreadReason.empty()) unreadReason = "its host cannot be told from its user information";
        }
    }
    m_hostIsIPv6 = reading.read && reading.hostPort.ipv6;
    m_withoutCredentials = text.substr(0, start);
    // Less the ':' of an empty port too: the text reads as the URL does, whatever its path holds
    // (with it, "rtsp://10.0.0.5:/live@10.0.0.9" could be the user 10.0.0.5 of 10.0.0.9).
    const bool emptyPort = reading.read && reading.hostEnd > shownFrom && rest[reading.hostEnd - 1] == ':';
    if (emptyPort) {
        m_withoutCredentials.append(rest.substr(shownFrom, reading.hostEnd - 1 - shownFrom));
        m_withoutCredentials.append(rest.substr(reading.hostEnd));
    } else {
        m_withoutCredentials.append(rest.substr(shownFrom));
    }
    // A log line keeps nothing before the last '@': where that '@' does not end the user
    // information a reading took (an '@' in the path, or no reading at all), "...@" stands for
    // all before it, the host too, so that the line never names another server as the URL's.
    const size_t lastAt = text.rfind('@');
    const bool schemeClean = text.find('@') >= start;
    if (lastAt == std::string::npos) {
        m_forLog = text;
    } else if (schemeClean && reading.read && reading.userEnd != npos && start + reading.userEnd == lastAt) {
        m_forLog = m_withoutCredentials;
    } else {
        m_forLog = schemeClean ? text.substr(0, start) : std::string();
        m_forLog.append("...@").append(text, lastAt + 1, std::string::npos);
    }
    const size_t colon = userInfo.find(':');
    if (colon != npos) {
        m_passwordBegin = start + colon + 1;
        m_passwordEnd = start + userInfo.size();
    }

    if (!rtspScheme)
        m_reason = "it does not begin with rtsp://";
    else if (!reading.read)
        m_reason = unreadReason;
    else if (!reading.hostPort.reason.empty())
        m_reason = reading.hostPort.reason;
    else if (holdsSpaceOrControl(text))
        m_reason = "it holds a space or a control character";
    if (m_reason.empty()) {
        m_host = reading.hostPort.host;
        m_port = reading.hostPort.port;
        m_path = std::string(rest.substr(reading.hostEnd));
        m_username = decoded(userInfo.substr(0, colon));
        if (colon != npos) m_password = decoded(userInfo.substr(colon + 1));
    }
    wipe(text);
    return m_reason.empty();
}

std::string RTSPURL::maskPassword(const std::string& url) {
    const RTSPURL parsed(url.c_str());
    const size_t begin = parsed.m_passwordBegin, end = std::min(parsed.m_passwordEnd, url.size());
    if (end <= begin) return url;
    std::string shown = url.substr(0, begin);
    // One circle for each character: a byte that does not continue a UTF-8 sequence.
    for (size_t i = begin; i < end; ++i)
        if ((static_cast<unsigned char>(url[i]) & 0xC0) != 0x80) shown += "\xE2\x97\x8F";
    shown.append(url, end, std::string::npos);
    return shown;
}

std::string RTSPURL::unmaskPassword(const std::string& edited, const std::string& original) {
    if (edited == maskPassword(original)) return original;
    const RTSPURL before(original.c_str());
    const size_t from = before.m_passwordBegin, to = std::min(before.m_passwordEnd, original.size());
    if (to <= from) return edited;
    const RTSPURL after(edited.c_str());
    const size_t begin = after.m_passwordBegin, end = std::min(after.m_passwordEnd, edited.size());
    if (end <= begin || (end - begin) % 3 != 0) return edited;
    for (size_t i = begin; i < end; i += 3)
        if (edited.compare(i, 3, "\xE2\x97\x8F") != 0) return edited;
    const std::string_view written = std::string_view(original).substr(from, to - from);
    std::string out = edited.substr(0, begin);
    out.append(written).append(edited, end, std::string::npos);
    const RTSPURL taken(out.c_str());
    if (taken.usable() && after.usable() && taken.m_host == after.m_host && taken.m_port == after.m_port &&
        taken.m_passwordBegin == begin && taken.m_passwordEnd == begin + written.size())
        return out;
    if (!before.usable() || !after.usable()) {
        // Refused as the original or the edited text is, no password goes anywhere; a text that
        // would be read with another server keeps the circles.
        return taken.usable() ? edited : out;
    }
    // As written the password would be read with another server or none: the same password with
    // its delimiters escaped, which reads as the edited text does.
    static const char kHex[] = "0123456789ABCDEF";
    out.resize(begin);
    for (unsigned char c : written) {
        if (c <= 0x20 || c == 0x7f || c == '/' || c == '?' || c == '#' || c == '@')
            out.append(1, '%').append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
        else
            out += static_cast<char>(c);
    }
    out.append(edited, end, std::string::npos);
    return out;
}

std::string RTSPURL::requestURL() const {
    std::string url = "rtsp://" + m_host;
    if (m_port != 554) url.append(1, ':').append(std::to_string(m_port));
    return url.append(m_path);
}
