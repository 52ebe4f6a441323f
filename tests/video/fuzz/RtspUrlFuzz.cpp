// A display cell's RTSP URL as the streaming client checks it before a connection: whatever the
// text holds, the check agrees with the client's own reading of the URL, and a refused URL always
// comes with its reason in words (an accepted one with none). Where RFC 3986 reads the URL as a host
// with no port, an empty one or a port of 1 to 65535, the client reads the same user information,
// host, port and path, so that an '@' in a path never moves the host (only "name:" with nothing
// behind its ':' and no user information, before a path with an '@', is refused instead, as a
// password may begin with '/'). A usable URL less its user information, the text a window shows of
// it and the URL the client is handed name the same server, port and path; the text a window shows
// has circles exactly where the user information that the URL less it leaves out holds its
// password; a log line shows nothing before the URL's last '@'. The same text typed as a password,
// or as a user name, %-escaped or (where no other host can be read) as it is, never stays in the URL
// that is logged and is read back with its %-escapes decoded.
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
// with no port, an empty one (the default port) or a port of 1 to 65535; bracketed is set for a
// bracketed address, whatever its port.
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
    return colon == kNone || colon + 1 == authority.size() || PortOk(authority.substr(colon + 1), out.port);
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
    // A usable URL less its user information, and the text a window shows of it, name the same
    // server, port and path, read by the same reader.
    if (usable) {
        const RTSPURL shown(parsed.withoutCredentials().c_str());
        if (!shown.usable() || shown.host() != parsed.host() || shown.port() != parsed.port() ||
            shown.path() != parsed.path() || !shown.username().empty() || !shown.password().empty())
            __builtin_trap();
        const RTSPURL masked(RTSPURL::maskPassword(url).c_str());
        if (!masked.usable() || masked.host() != parsed.host() || masked.port() != parsed.port() ||
            masked.path() != parsed.path())
            __builtin_trap();
        const RTSPURL request(parsed.requestURL().c_str());
        if (!request.usable() || request.requestURL() != parsed.requestURL()) __builtin_trap();
    }

    // RFC 3986's reading, where it gives a host and a port, is the client's; the URL less its user
    // information loses the ':' of an empty port too. Only "name:" with nothing behind its ':' and no
    // user information, before a path with an '@' in it, is read neither way (a password may begin
    // with '/', '?' or '#').
    Rfc rfc;
    const bool rfcReads = RfcReading(url, rfc);
    std::string hostPort = rfc.hostPort;
    if (!hostPort.empty() && hostPort.back() == ':') hostPort.pop_back();
    if (rfcReads) {
        const size_t colon = rfc.userInfo.find(':');
        const bool eitherWay = parsed.reason().rfind("the ':' before its path may end an empty port", 0) == 0;
        if (eitherWay && (rfc.hasUserInfo || rfc.hostPort.back() != ':' || rfc.path.find('@') == kNone))
            __builtin_trap();
        if (!eitherWay && parsed.usable() != clean) __builtin_trap();
        if (!eitherWay && parsed.withoutCredentials() != url.substr(0, 7) + hostPort + rfc.path) __builtin_trap();
        if (parsed.usable() &&
            (parsed.host() != rfc.host || parsed.port() != rfc.port || parsed.path() != rfc.path ||
             parsed.username() != RTSPURL::percentDecode(rfc.userInfo.substr(0, colon)) ||
             parsed.password() != (colon == kNone ? "" : RTSPURL::percentDecode(rfc.userInfo.substr(colon + 1)))))
            __builtin_trap();
    } else if (rfc.bracketed) {
        if (parsed.usable() || parsed.withoutCredentials() != url.substr(0, 7) + hostPort + rfc.path) __builtin_trap();
    }

    const size_t start = strncasecmp(url.c_str(), "rtsp://", 7) == 0 ? 7
                         : url.find("://") == kNone                  ? 0
                                                                     : url.find("://") + 3;
    // The log's text: nothing before the last '@'; the scheme, where it holds no '@', and "...@"
    // where that '@' is not the one the URL less its user information was cut at.
    const size_t lastAt = url.rfind('@');
    const std::string& logged = parsed.forLog();
    if (lastAt == kNone) {
        if (logged != url) __builtin_trap();
    } else {
        // Where the last '@' ends the user information, the URL less it (and less the ':' of an
        // empty port).
        const std::string tail = url.substr(lastAt + 1);
        std::string tailLessColon = tail;
        const size_t authorityEnd = std::min(tail.find_first_of("/?#"), tail.size());
        if (authorityEnd > 0 && tail[authorityEnd - 1] == ':') tailLessColon.erase(authorityEnd - 1, 1);
        const std::string scheme = url.find('@') < start ? std::string() : url.substr(0, start);
        if (logged != scheme + "...@" + tail &&
            (logged != parsed.withoutCredentials() || url.find('@') < start ||
             (logged != scheme + tail && logged != scheme + tailLessColon)))
            __builtin_trap();
    }

    // The circles stand where the password of the user information the URL less it leaves out stood:
    // the URL ends with what that text holds after the scheme (with the ':' of an empty port before
    // its first '/', '?' or '#', where the reading left one out), and holds user information and its
    // '@' before it, or nothing.
    const std::string& shown = parsed.withoutCredentials();
    if (shown.size() < start || shown.compare(0, start, url, 0, start) != 0) __builtin_trap();
    const std::string shownTail = shown.substr(start);
    std::string withColon = shownTail;
    withColon.insert(std::min(shownTail.find_first_of("/?#"), shownTail.size()), ":");
    size_t userLength = kNone;
    for (const std::string& tail : {withColon, shownTail}) {
        if (tail.size() > url.size() - start || url.compare(url.size() - tail.size(), kNone, tail) != 0) continue;
        const size_t length = url.size() - start - tail.size();
        if (length == 0 || url[start + length - 1] == '@') {
            userLength = length;
            break;
        }
    }
    if (userLength == kNone) __builtin_trap();
    std::string masked = url;
    if (userLength > 0) {
        const std::string userInfo = url.substr(start, userLength - 1);
        const size_t colon = userInfo.find(':');
        if (colon != kNone)
            masked = url.substr(0, start) + userInfo.substr(0, colon + 1) + Circles(userInfo.substr(colon + 1)) + "@" +
                     url.substr(start + userLength);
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
