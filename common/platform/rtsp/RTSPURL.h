#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// An RTSP URL as the client reads it: "rtsp://[user[:password]@]host[:port][/path]", port 554 by
// default. The one reading of such a URL, for the client and for whoever hands it one or shows it.
//
// The URL is read as RFC 3986 reads it wherever that gives a host and a port the client can take:
// the authority ends at the first '/', '?' or '#', its user information at the last '@' in it, and
// the host is followed by no port or by one of 1 to 65535. So "rtsp://camera:8554/live@main" is the
// stream /live@main of camera, port 8554, and its user information is empty.
//
// An empty port (a ':' with nothing behind it, as a user leaves it who deleted the port) is the
// default port, as RFC 3986 reads it: "rtsp://admin:secret@10.0.0.5:/live@10.0.0.9" is the stream
// /live@10.0.0.9 of 10.0.0.5, port 554.
//
// Only where that reading gives no usable host and port (as "rtsp://viewer:pa/ss@10.0.0.5/live",
// whose "port" would be "pa") is a password taken to hold the '/', '?' or '#' a user typed in it:
// the user name is the text before the first ':' (which then stands before any '@', '/', '?' and
// '#'), and the user information ends at the one '@' behind the first '/', '?' or '#' that is
// followed by a host and a port (none, empty or 1 to 65535) up to the next '/', '?', '#' or the
// end. A URL with more than one such '@' is refused: its server cannot be told, and no password
// goes to either. So is "name:" with nothing behind its ':' and no '@' before it, where such an '@'
// follows ("rtsp://viewer:/pw@10.0.0.5/live" or "rtsp://10.0.0.5:/live@10.0.0.9"): an empty port
// as much as a password that begins with '/', '?' or '#'. (A password whose text up to its first
// '/', '?' or '#' is a port number reads as the port of a host named like the user: it is written
// with that character %-escaped.)
//
// The user name and the password are read with their %-escapes decoded (RFC 3986: a '%' not
// followed by two hexadecimal digits stays as it is).
//
// The host is a name or an IPv4 address: the client speaks IPv4, and an IPv6 address in brackets
// is refused (it is still the host the URL names). The whole text may hold no space and no control
// character.
class RTSPURL {
public:
    RTSPURL() = default;
    explicit RTSPURL(const char* url) { parse(url); }
    RTSPURL(const RTSPURL&) = delete;
    RTSPURL& operator=(const RTSPURL&) = delete;
    ~RTSPURL();

    // Reads the text: true when the client can use it. Whatever the text, withoutCredentials()
    // gives it less its user information, forLog() what a log line shows of it, and reason() why
    // it cannot be used.
    bool parse(const char* url);

    bool usable() const { return m_reason.empty(); }
    // Why the client cannot use the URL, in words for a log line ("the port 65536 lies outside 1 to
    // 65535"); empty when it can. It never repeats the user information.
    const std::string& reason() const { return m_reason; }
    // The text as given less its user information (and the '@' that ended it) and less the ':' of
    // an empty port: a usable URL less them names the same server, port and path, whatever its
    // path holds. Where no reading gives a host, all up to the last '@' is left out, so that no part
    // of a password can stay.
    const std::string& withoutCredentials() const { return m_withoutCredentials; }
    // What a log line shows of the text: nothing before its last '@'. Where that '@' ends the user
    // information of the reading, the text less it (withoutCredentials()); where it does not (an '@'
    // in the path, or a text no reading could take), the scheme, "...@" and what follows the last
    // '@', so that no part of a password can stay whatever the text meant. Not to be read again.
    const std::string& forLog() const { return m_forLog; }

    const std::string& username() const { return m_username; }
    const std::string& password() const { return m_password; }
    const std::string& host() const { return m_host; }
    // The host the URL names is an IPv6 address in brackets (then the URL is not usable).
    bool hostIsIPv6() const { return m_hostIsIPv6; }
    uint16_t port() const { return m_port; }
    // What follows the host and port (from its '/', '?' or '#' on), empty when nothing does.
    const std::string& path() const { return m_path; }
    // "rtsp://host[:port]path": the URL as requests carry it (the port only when it is not 554).
    std::string requestURL() const;

    // The text with each character of its password (as written, escapes and all) replaced by a
    // black circle (U+25CF, in UTF-8): what a window shows of a URL. The same text for one without a
    // password. Where no reading gives a host, all after the first ':' up to the last '@' counts as
    // the password.
    static std::string maskPassword(const std::string& url);
    // The text a user edited from maskPassword(original): where its password is still made only of
    // circles, the original's password as written (its %-escapes as they were) stands in their place,
    // so that the other edits are kept with the real password; any other text is returned as it is
    // (a new password typed over the circles, or an original without one). The edited text itself
    // gives back the original. Where the password as written would be read with another host or port
    // than the edited text names, its '/', '?', '#', '@', spaces and control characters go in as
    // %-escapes (the same password), so that it never goes to a host the user did not see.
    static std::string unmaskPassword(const std::string& edited, const std::string& original);

    // The user information's text with its %-escapes decoded.
    static std::string percentDecode(const std::string& text);

private:
    void clear();

    std::string m_reason;
    std::string m_withoutCredentials;
    std::string m_forLog;
    std::string m_username;
    std::string m_password;
    std::string m_host;
    uint16_t m_port = 554;
    std::string m_path;
    // Where the password stands in the text given (as written), empty when it has none.
    size_t m_passwordBegin = 0;
    size_t m_passwordEnd = 0;
    bool m_hostIsIPv6 = false;
};
