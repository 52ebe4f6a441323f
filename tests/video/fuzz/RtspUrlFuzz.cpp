// A display cell's RTSP URL as the streaming client checks it before a connection: whatever the
// text holds, the check agrees with the client's own reading of the URL, and a refused URL always
// comes with its reason in words (an accepted one with none). Where RFC 3986 reads the URL as a host
// with no port or a port of 1 to 65535, the client reads the same user information, host, port and
// path, so that an '@' in a path never moves the host. A usable URL less its user information names
// the same stream, and the text a window shows has circles exactly where the user information that
// the log leaves out holds its password. The same text typed as a password, or as a user name,
// %-escaped or (where no other host can be read) as it is, never stays in the URL that is logged
// and is read back with its %-escapes decoded.
// The text a window shows, edited, keeps the password where its circles stay, and never names another
// server for it than the edited text does.
#include <strings.h>
#include <algorithm>
#include <iterator>
#include <string>
#include "platform/rtsp/RTSPURL.h"
#include "support/FuzzTarget.h"
#include "video/RTSPClient.h"

namespace {

constexpr size_t kNone = std::string::npos;
const std::string kCircle = "\xE2\x97\x8F";

bool HoldsSpaceOrControl(const std::string& text) {
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return true;
    return false;
}

std::string EscapeAll(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) out.append(1, '%').append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
    return out;
}

std::string Circles(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) out += kCircle;
    return out;
}

// A port text of 1 to 65535 (leading zeros allowed).
bool PortOk(const std::string& text, unsigned& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != kNone) return false;
    const size_t digits = text.find_first_not_of('0');
    if (digits == kNone || text.size() - digits > 5) return false;
    value = static_cast<unsigned>(std::stoul(text.substr(digits)));
    return value >= 1 && value <= 65535;
}

// RFC 3986's split of an "rtsp://" text: the authority up to the first '/', '?' or '#', its user
// information up to the last '@' in it. True when that gives a host other than a bracketed address
// with no port or a port of 1 to 65535; bracketed is set for a bracketed address, whatever its port.
struct Rfc {
    std::string userInfo, host, path, hostPort;
    bool hasUserInfo = false;
    unsigned port = 554;
    bool bracketed = false;
};
bool RfcReading(const std::string& url, Rfc& out) {
    if (strncasecmp(url.c_str(), "rtsp://", 7) != 0) return false;
    const std::string rest = url.substr(7);
    const size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    std::string authority = rest.substr(0, end);
    out.path = rest.substr(end);
    const size_t at = authority.rfind('@');
    if (at != kNone) {
        out.hasUserInfo = true;
        out.userInfo = authority.substr(0, at);
        authority.erase(0, at + 1);
    }
    out.hostPort = authority;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == kNone) return false;
        if (close + 1 < authority.size() && authority[close + 1] != ':') return false;
        // Whatever its port says, a bracketed address is the server the URL names.
        out.bracketed = true;
        return false;
    }
    const size_t colon = authority.find(':');
    out.host = authority.substr(0, colon);
    if (out.host.empty()) return false;
    return colon == kNone || PortOk(authority.substr(colon + 1), out.port);
}

}  // namespace

ZRN_FUZZ_TARGET(RtspUrlFuzz) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    if (url.find('\0') != std::string::npos) return 0;
    std::wstring reason;
    const bool usable = ZRN_RTSPClient::CheckUrl(url.c_str(), reason);
    std::string user, password, host, path;
    uint16_t port = 0;
    if (usable != RTSPClient::parseRTSPURL(url.c_str(), user, password, host, port, path)) __builtin_trap();
    if (usable != reason.empty()) __builtin_trap();
    const RTSPURL parsed(url.c_str());
    const bool clean = !HoldsSpaceOrControl(url);
    if (usable) {
        const RTSPURL shown(parsed.withoutCredentials().c_str());
        if (!shown.usable() || shown.requestURL() != parsed.requestURL() || !shown.username().empty()) __builtin_trap();
    }

    // RFC 3986's reading, where it gives a host and a port, is the client's.
    Rfc rfc;
    if (RfcReading(url, rfc)) {
        const size_t colon = rfc.userInfo.find(':');
        if (parsed.usable() != clean) __builtin_trap();
        if (parsed.withoutCredentials() != url.substr(0, 7) + rfc.hostPort + rfc.path) __builtin_trap();
        if (clean && (parsed.host() != rfc.host || parsed.port() != rfc.port || parsed.path() != rfc.path ||
                      parsed.username() != RTSPURL::percentDecode(rfc.userInfo.substr(0, colon)) ||
                      parsed.password() != (colon == kNone ? "" : RTSPURL::percentDecode(rfc.userInfo.substr(colon + 1)))))
            __builtin_trap();
    } else if (rfc.bracketed) {
        if (parsed.usable() || parsed.withoutCredentials() != url.substr(0, 7) + rfc.hostPort + rfc.path) __builtin_trap();
    }

    // The circles stand where the password of the user information left out of the log stood.
    const size_t start = strncasecmp(url.c_str(), "rtsp://", 7) == 0 ? 7
                         : url.find("://") == kNone                  ? 0
                                                                     : url.find("://") + 3;
    const std::string& shown = parsed.withoutCredentials();
    if (shown.size() < start || shown.size() > url.size() || shown.compare(0, start, url, 0, start) != 0 ||
        url.compare(url.size() - (shown.size() - start), kNone, shown, start) != 0)
        __builtin_trap();
    std::string masked = url;
    if (shown.size() < url.size()) {
        const std::string userInfo = url.substr(start, url.size() - shown.size() - 1);
        if (url[start + userInfo.size()] != '@') __builtin_trap();
        const size_t colon = userInfo.find(':');
        if (colon != kNone)
            masked = url.substr(0, start) + userInfo.substr(0, colon + 1) + Circles(userInfo.substr(colon + 1)) + "@" +
                     shown.substr(start);
    }
    if (RTSPURL::maskPassword(url) != masked) __builtin_trap();

    // The text as a password or a user name, %-escaped: always that password or user name.
    const RTSPURL escapedPassword(("rtsp://viewer:" + EscapeAll(url) + "@127.0.0.1:8554/live").c_str());
    if (!escapedPassword.usable() || escapedPassword.username() != "viewer" || escapedPassword.password() != url ||
        escapedPassword.host() != "127.0.0.1" || escapedPassword.withoutCredentials() != "rtsp://127.0.0.1:8554/live")
        __builtin_trap();
    if (RTSPURL::maskPassword("rtsp://viewer:" + EscapeAll(url) + "@127.0.0.1:8554/live") !=
        "rtsp://viewer:" + Circles(EscapeAll(url)) + "@127.0.0.1:8554/live")
        __builtin_trap();
    const RTSPURL escapedUser(("rtsp://" + EscapeAll(url) + ":Kq7@127.0.0.1/live").c_str());
    if (!escapedUser.usable() || escapedUser.username() != url || escapedUser.password() != "Kq7" ||
        escapedUser.withoutCredentials() != "rtsp://127.0.0.1/live")
        __builtin_trap();

    // As it is: where the text holds no '/', '?' or '#', or where RFC 3986 reads no host in the
    // whole and no '@' follows the text's first '/', '?' or '#'.
    const std::string asPasswordText = "rtsp://viewer:" + url + "@127.0.0.1:8554/live";
    const size_t firstEnd = url.find_first_of("/?#");
    Rfc whole;
    const bool rfcNamesAHost = RfcReading(asPasswordText, whole) || whole.bracketed;
    if (firstEnd == kNone || (!rfcNamesAHost && url.find('@', firstEnd) == kNone)) {
        const RTSPURL asPassword(asPasswordText.c_str());
        if (asPassword.withoutCredentials() != "rtsp://127.0.0.1:8554/live" || asPassword.usable() != clean)
            __builtin_trap();
        if (clean && (asPassword.username() != "viewer" || asPassword.password() != RTSPURL::percentDecode(url)))
            __builtin_trap();
    }
    if (url.find_first_of("/?#") == kNone) {
        const RTSPURL asUser(("rtsp://" + url + ":Kq7@127.0.0.1/live").c_str());
        if (asUser.withoutCredentials() != "rtsp://127.0.0.1/live" || asUser.usable() != clean) __builtin_trap();
        if (clean && url.find(':') == kNone && (asUser.username() != RTSPURL::percentDecode(url) || asUser.password() != "Kq7"))
            __builtin_trap();
    }

    // The text a window shows, edited: left as it was it gives the URL back byte for byte; edited, its
    // password is never read with a server other than the one the edited text names, and where both
    // read, the password is the real one.
    if (RTSPURL::unmaskPassword(RTSPURL::maskPassword(url), url) != url) __builtin_trap();
    const std::string edits[] = {RTSPURL::maskPassword(url) + "/x", RTSPURL::maskPassword(url) + "@127.0.0.2:9",
                                 "rtsp://viewer:" + kCircle + kCircle + kCircle + "@127.0.0.1:8554/live",
                                 "rtsp://viewer:" + kCircle + "@127.0.0.1:8554/live@127.0.0.2:9"};
    for (size_t i = 0; i < std::size(edits); ++i) {
        const RTSPURL edited(edits[i].c_str()), taken(RTSPURL::unmaskPassword(edits[i], url).c_str());
        if (taken.usable() && (!edited.usable() || taken.host() != edited.host() || taken.port() != edited.port()))
            __builtin_trap();
        // The last two name a server with nothing but circles for the password.
        if (i >= 2 && parsed.usable() && RTSPURL::maskPassword(url) != url &&
            (!taken.usable() || taken.password() != parsed.password() || taken.username() != "viewer"))
            __builtin_trap();
    }
    return 0;
}
