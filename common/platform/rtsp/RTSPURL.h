#pragma once
#include <cstdint>
#include <string>

// An RTSP URL as the client reads it: "rtsp://[user[:password]@]host[:port][/path]", port 554 by
// default. The one reading of such a URL, for the client and for whoever hands it one.
//
// User information ends at the last '@' before the host, so that a user name or password may hold
// '?', '#', '@' and ':' as users type them. An '@' behind the first '/' ends the user information
// too when the text in front of it holds a ':' (a password typed with a '/'); without a ':' there it
// belongs to the path, as in "rtsp://camera/live@main". The user name is what comes before the
// first ':' of the user information, the password what follows it; both are read with their
// %-escapes decoded (RFC 3986: a '%' not followed by two hexadecimal digits stays as it is).
//
// The host is a name or an IPv4 address: the client speaks IPv4, and an IPv6 address in brackets
// is refused. The whole text may hold no space and no control character.
class RTSPURL {
public:
    RTSPURL() = default;
    explicit RTSPURL(const char* url) { parse(url); }
    RTSPURL(const RTSPURL&) = delete;
    RTSPURL& operator=(const RTSPURL&) = delete;
    ~RTSPURL();

    // Reads the text: true when the client can use it. Whatever the text, withoutCredentials()
    // gives it less its user information, and reason() why it cannot be used.
    bool parse(const char* url);

    bool usable() const { return m_reason.empty(); }
    // Why the client cannot use the URL, in words for a log line ("the port 65536 lies outside 1 to
    // 65535"); empty when it can. It never repeats the user information.
    const std::string& reason() const { return m_reason; }
    // The text as given less its user information (and the '@' that ended it): what a log line may
    // show, usable or not.
    const std::string& withoutCredentials() const { return m_withoutCredentials; }

    const std::string& username() const { return m_username; }
    const std::string& password() const { return m_password; }
    const std::string& host() const { return m_host; }
    uint16_t port() const { return m_port; }
    // From the first '/' after the host on, empty when there is none.
    const std::string& path() const { return m_path; }
    // "rtsp://host[:port]path": the URL as requests carry it (the port only when it is not 554).
    std::string requestURL() const;

    // The user information's text with its %-escapes decoded.
    static std::string percentDecode(const std::string& text);

private:
    void clear();

    std::string m_reason;
    std::string m_withoutCredentials;
    std::string m_username;
    std::string m_password;
    std::string m_host;
    uint16_t m_port = 554;
    std::string m_path;
};
