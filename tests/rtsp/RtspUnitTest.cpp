// Parts of the client without a server: digests, descriptions, depacketising, the scheduler.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "LogCapture.h"
#include "core/Clock.h"
#include "platform/rtsp/Authenticator.h"
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/BasicUsageEnvironment.h"
#include "platform/rtsp/H264VideoRTPSource.h"
#include "platform/rtsp/JPEGVideoRTPSource.h"
#include "platform/rtsp/MD5.h"
#include "platform/rtsp/MPEG4ESVideoRTPSource.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/MediaSubsessionIterator.h"
#include "platform/rtsp/RTSPClient.h"
#include "platform/rtsp/RTSPURL.h"

TEST(RtspDigestTest, Md5MatchesTheReferenceVectors) {
    EXPECT_EQ(MD5::hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5::hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5::hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(RtspDigestTest, ResponseOfRfc2617WithPlainAndHashedPassword) {
    // The example of RFC 2617 3.5.
    for (bool hashed : {false, true}) {
        std::string password = hashed ? MD5::hex("Mufasa:testrealm@host.com:Circle Of Life") : "Circle Of Life";
        Authenticator authenticator("Mufasa", password.c_str(), hashed);
        ASSERT_TRUE(authenticator.takeChallenge(
            "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
            "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
        EXPECT_EQ(authenticator.computeDigestResponse("GET", "/dir/index.html", "0a4f113b", "00000001"),
                  "6629fae49393a05397450978507c4ef1");
    }
}

TEST(RtspDigestTest, ChallengesThatCannotBeAnsweredAreRefused) {
    Authenticator authenticator("user", "pass");
    EXPECT_FALSE(authenticator.takeChallenge("Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256"));
    EXPECT_FALSE(authenticator.takeChallenge("Digest realm=\"r\""));  // no nonce
    EXPECT_FALSE(authenticator.takeChallenge("Bearer realm=\"r\""));
    EXPECT_TRUE(authenticator.takeChallenge("Basic realm=\"r\""));
    EXPECT_EQ(authenticator.createAuthorizationHeader("OPTIONS", "rtsp://h/"), "Basic dXNlcjpwYXNz");
    // A Digest challenge is never replaced by a Basic one.
    EXPECT_TRUE(authenticator.takeChallenge("Digest realm=\"r\", nonce=\"n\""));
    EXPECT_TRUE(authenticator.takeChallenge("Basic realm=\"r\""));
    EXPECT_TRUE(authenticator.isDigest());
    // A user name that would break the header is not sent.
    Authenticator injected("user\r\nX-Evil: 1", "pass");
    injected.takeChallenge("Digest realm=\"r\", nonce=\"n\"");
    EXPECT_EQ(injected.createAuthorizationHeader("OPTIONS", "rtsp://h/"), "");
}

TEST(RtspUrlTest, CredentialsAreTakenOutOfTheUrl) {
    std::string user, password, host, path;
    uint16_t port = 0;
    ASSERT_TRUE(RTSPClient::parseRTSPURL("rtsp://admin:p%40ss@10.1.2.3:8554/cvVideo", user, password, host, port, path));
    EXPECT_EQ(user, "admin");
    EXPECT_EQ(password, "p@ss");
    EXPECT_EQ(host, "10.1.2.3");
    EXPECT_EQ(port, 8554);
    EXPECT_EQ(path, "/cvVideo");
    ASSERT_TRUE(RTSPClient::parseRTSPURL("rtsp://camera/", user, password, host, port, path));
    EXPECT_EQ(port, 554);
    for (const char* bad : {"http://camera/", "rtsp://", "rtsp://camera:0/", "rtsp://camera:70000/",
                            "rtsp://camera/a b", "rtsp://camera/\r\nX: y"})
        EXPECT_FALSE(RTSPClient::parseRTSPURL(bad, user, password, host, port, path)) << bad;

    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    BasicUsageEnvironment* env = BasicUsageEnvironment::createNew(*scheduler);
    RTSPClient* client = RTSPClient::createNew(*env, "rtsp://admin:secret@127.0.0.1:8554/cvVideo", 0, "ZOV Quorrel");
    ASSERT_NE(client, nullptr);
    EXPECT_STREQ(client->url(), "rtsp://127.0.0.1:8554/cvVideo");
    Medium::close(client);
    env->reclaim();
    delete scheduler;
}

// A URL is read as RFC 3986 reads it wherever that gives a host and a port (an empty port is the
// default port), so that an '@' in a path never moves the host; only where it gives none does a
// password hold the '/', '?' or '#' a user typed in it. The user name and the password are read with
// their %-escapes decoded; the text less the user information (and the ':' of an empty port) names
// the same server, port and path;
// a log line shows nothing before the last '@' ("...@" where that '@' is not the one that ends the
// user information); the text with its password as circles is what a window shows; and a URL that
// cannot be used says why without its user information.
TEST(RtspUrlTest, ReadAsRfc3986WhereThatGivesAHostElseThePasswordHoldsWhatWasTyped) {
    const char* const kEmptyPortOrPassword =
        "the ':' before its path may end an empty port or begin a password: leave out the ':' of an empty port, or "
        "write each '/', '?', '#' and '@' of a password as %2F, %3F, %23 and %40";
    const struct {
        const char* url;
        const char* user;
        const char* password;
        const char* host;  // "" for a URL that cannot be used
        uint16_t port;
        const char* path;
        const char* withoutCredentials;
        const char* logged;  // nullptr: withoutCredentials
        const char* masked;  // '*' for each circle
        const char* reason;
    } cases[] = {
        // RFC 3986 reading: the authority ends at the first '/', '?' or '#', its user information at the last '@' in it.
        {"rtsp://camera:8554/live@main", "", "", "camera", 8554, "/live@main", "rtsp://camera:8554/live@main",
         "rtsp://...@main", "rtsp://camera:8554/live@main", ""},
        {"rtsp://admin:secret@10.0.0.5:554/live@main", "admin", "secret", "10.0.0.5", 554, "/live@main", "rtsp://10.0.0.5:554/live@main",
         "rtsp://...@main", "rtsp://admin:******@10.0.0.5:554/live@main", ""},
        {"rtsp://%61dmin:s%65cr%40t@10.0.0.5:554/live@main", "admin", "secr@t", "10.0.0.5", 554, "/live@main", "rtsp://10.0.0.5:554/live@main",
         "rtsp://...@main", "rtsp://%61dmin:**********@10.0.0.5:554/live@main", ""},
        {"rtsp://viewer:secret@127.0.0.1:8554/live@127.0.0.2:8555", "viewer", "secret", "127.0.0.1", 8554, "/live@127.0.0.2:8555", "rtsp://127.0.0.1:8554/live@127.0.0.2:8555",
         "rtsp://...@127.0.0.2:8555", "rtsp://viewer:******@127.0.0.1:8554/live@127.0.0.2:8555", ""},
        {"rtsp://viewer:secret@10.0.0.5/live@main", "viewer", "secret", "10.0.0.5", 554, "/live@main", "rtsp://10.0.0.5/live@main",
         "rtsp://...@main", "rtsp://viewer:******@10.0.0.5/live@main", ""},
        {"rtsp://viewer:pa%2Fss@127.0.0.1:8554/live@main", "viewer", "pa/ss", "127.0.0.1", 8554, "/live@main", "rtsp://127.0.0.1:8554/live@main",
         "rtsp://...@main", "rtsp://viewer:*******@127.0.0.1:8554/live@main", ""},
        // A password whose text before its '/' is a port number reads as a port (it is written %2F-escaped).
        {"rtsp://admin:2024/x@10.0.0.5/live", "", "", "admin", 2024, "/x@10.0.0.5/live", "rtsp://admin:2024/x@10.0.0.5/live",
         "rtsp://...@10.0.0.5/live", "rtsp://admin:2024/x@10.0.0.5/live", ""},
        {"rtsp://do/main:pw@10.0.0.5/x", "", "", "do", 554, "/main:pw@10.0.0.5/x", "rtsp://do/main:pw@10.0.0.5/x",
         "rtsp://...@10.0.0.5/x", "rtsp://do/main:pw@10.0.0.5/x", ""},
        {"rtsp://camera?x@evil", "", "", "camera", 554, "?x@evil", "rtsp://camera?x@evil",
         "rtsp://...@evil", "rtsp://camera?x@evil", ""},
        {"rtsp://camera#x@evil:1", "", "", "camera", 554, "#x@evil:1", "rtsp://camera#x@evil:1",
         "rtsp://...@evil:1", "rtsp://camera#x@evil:1", ""},
        {"rtsp://u@camera/live@main", "u", "", "camera", 554, "/live@main", "rtsp://camera/live@main",
         "rtsp://...@main", "rtsp://u@camera/live@main", ""},
        {"RTSP://camera", "", "", "camera", 554, "", "RTSP://camera",
         nullptr, "RTSP://camera", ""},
        {"rtsp://admin:a@b:c@10.0.0.5:8554", "admin", "a@b:c", "10.0.0.5", 8554, "", "rtsp://10.0.0.5:8554",
         nullptr, "rtsp://admin:*****@10.0.0.5:8554", ""},
        // An empty port is the default port, with an '@' in the path too: the host stays where RFC 3986 reads it.
        {"rtsp://camera:/live", "", "", "camera", 554, "/live", "rtsp://camera/live",
         "rtsp://camera:/live", "rtsp://camera:/live", ""},
        {"rtsp://u:pw@camera:", "u", "pw", "camera", 554, "", "rtsp://camera",
         nullptr, "rtsp://u:**@camera:", ""},
        {"rtsp://admin:secret@10.0.0.5:/live@10.0.0.9", "admin", "secret", "10.0.0.5", 554, "/live@10.0.0.9", "rtsp://10.0.0.5/live@10.0.0.9",
         "rtsp://...@10.0.0.9", "rtsp://admin:******@10.0.0.5:/live@10.0.0.9", ""},
        {"rtsp://viewer@127.0.0.1:/live@127.0.0.2:8555", "viewer", "", "127.0.0.1", 554, "/live@127.0.0.2:8555", "rtsp://127.0.0.1/live@127.0.0.2:8555",
         "rtsp://...@127.0.0.2:8555", "rtsp://viewer@127.0.0.1:/live@127.0.0.2:8555", ""},
        {"rtsp://vie@wer:/?#@10.0.0\xF9" "5", "vie", "", "wer", 554, "/?#@10.0.0\xF9" "5", "rtsp://wer/?#@10.0.0\xF9" "5",
         "rtsp://...@10.0.0\xF9" "5", "rtsp://vie@wer:/?#@10.0.0\xF9" "5", ""},
        {"rtsp://u@tsp:/99/x@evil", "u", "", "tsp", 554, "/99/x@evil", "rtsp://tsp/99/x@evil",
         "rtsp://...@evil", "rtsp://u@tsp:/99/x@evil", ""},
        {"rtsp://admin:%2F%3F%23@10.0.0.5:/live", "admin", "/?#", "10.0.0.5", 554, "/live", "rtsp://10.0.0.5/live",
         nullptr, "rtsp://admin:*********@10.0.0.5:/live", ""},
        // Escaped: decoded; a '%' without two hexadecimal digits behind it stays.
        {"rtsp://alice:a%3Ab%40c%25d@127.0.0.1:8554/p", "alice", "a:b@c%d", "127.0.0.1", 8554, "/p", "rtsp://127.0.0.1:8554/p",
         nullptr, "rtsp://alice:*************@127.0.0.1:8554/p", ""},
        {"rtsp://alice:a%3Ab%40c%25d%2F%3F%23@127.0.0.1:/p@x", "alice", "a:b@c%d/?#", "127.0.0.1", 554, "/p@x", "rtsp://127.0.0.1/p@x",
         "rtsp://...@x", "rtsp://alice:**********************@127.0.0.1:/p@x", ""},
        {"rtsp://b%40b%25:x%2Fy@h/p", "b@b%", "x/y", "h", 554, "/p", "rtsp://h/p",
         nullptr, "rtsp://b%40b%25:*****@h/p", ""},
        {"rtsp://alice:a:b@c%d@127.0.0.1:8554/p", "alice", "a:b@c%d", "127.0.0.1", 8554, "/p", "rtsp://127.0.0.1:8554/p",
         nullptr, "rtsp://alice:*******@127.0.0.1:8554/p", ""},
        {"rtsp://alice:a:b@c%d@127.0.0.1:/p@x", "alice", "a:b@c%d", "127.0.0.1", 554, "/p@x", "rtsp://127.0.0.1/p@x",
         "rtsp://...@x", "rtsp://alice:*******@127.0.0.1:/p@x", ""},
        {"rtsp://u:100%@h:/p", "u", "100%", "h", 554, "/p", "rtsp://h/p",
         nullptr, "rtsp://u:****@h:/p", ""},
        {"rtsp://u:%zz%4g%4@h/p", "u", "%zz%4g%4", "h", 554, "/p", "rtsp://h/p",
         nullptr, "rtsp://u:********@h/p", ""},
        {"rtsp://%55ser:%70w@h/p", "User", "pw", "h", 554, "/p", "rtsp://h/p",
         nullptr, "rtsp://%55ser:****@h/p", ""},
        // Where RFC 3986 gives no usable host and port, a password holds the '/', '?' or '#' typed in it.
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/h264", "viewer", "pa/ss", "127.0.0.1", 8554, "/h264", "rtsp://127.0.0.1:8554/h264",
         nullptr, "rtsp://viewer:*****@127.0.0.1:8554/h264", ""},
        {"rtsp://viewer:pa/ss@127.0.0.1:/h264", "viewer", "pa/ss", "127.0.0.1", 554, "/h264", "rtsp://127.0.0.1/h264",
         nullptr, "rtsp://viewer:*****@127.0.0.1:/h264", ""},
        {"rtsp://admin:Se?cret@10.0.0.5/live", "admin", "Se?cret", "10.0.0.5", 554, "/live", "rtsp://10.0.0.5/live",
         nullptr, "rtsp://admin:*******@10.0.0.5/live", ""},
        {"rtsp://admin:Se?cret@10.0.0.5:", "admin", "Se?cret", "10.0.0.5", 554, "", "rtsp://10.0.0.5",
         nullptr, "rtsp://admin:*******@10.0.0.5:", ""},
        {"rtsp://admin:Se#cret@10.0.0.5:/live", "admin", "Se#cret", "10.0.0.5", 554, "/live", "rtsp://10.0.0.5/live",
         nullptr, "rtsp://admin:*******@10.0.0.5:/live", ""},
        {"rtsp://admin:a/b/c@d@10.0.0.5:99/x/y", "admin", "a/b/c@d", "10.0.0.5", 99, "/x/y", "rtsp://10.0.0.5:99/x/y",
         nullptr, "rtsp://admin:*******@10.0.0.5:99/x/y", ""},
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/live@", "viewer", "pa/ss", "127.0.0.1", 8554, "/live@", "rtsp://127.0.0.1:8554/live@",
         "rtsp://...@", "rtsp://viewer:*****@127.0.0.1:8554/live@", ""},
        // Refused, with a reason that never shows the user information.
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/live@main", "", "", "", 554, "", "rtsp://main",
         "rtsp://...@main", "rtsp://viewer:*************************@main", "its user information cannot be told from its path: write each '/', '?', '#' and '@' of a password as %2F, %3F, %23 and %40"},
        {"rtsp://viewer:pa/ss@127.0.0.1:/live@127.0.0.2:8555", "", "", "", 554, "", "rtsp://127.0.0.2:8555",
         "rtsp://...@127.0.0.2:8555", "rtsp://viewer:*********************@127.0.0.2:8555", "its user information cannot be told from its path: write each '/', '?', '#' and '@' of a password as %2F, %3F, %23 and %40"},
        // "name:" with nothing behind its ':' and no user information, before a path whose '@' is followed
        // by a host: an empty port as much as a password that begins with '/', '?' or '#'.
        {"rtsp://camera:/live@main", "", "", "", 554, "", "rtsp://main",
         "rtsp://...@main", "rtsp://camera:*****@main", kEmptyPortOrPassword},
        {"rtsp://10.0.0.5:/live@10.0.0.9", "", "", "", 554, "", "rtsp://10.0.0.9",
         "rtsp://...@10.0.0.9", "rtsp://10.0.0.5:*****@10.0.0.9", kEmptyPortOrPassword},
        {"rtsp://admin:/?#@10.0.0.5", "", "", "", 554, "", "rtsp://10.0.0.5",
         "rtsp://...@10.0.0.5", "rtsp://admin:***@10.0.0.5", kEmptyPortOrPassword},
        {"rtsp://u@h:99999/x@evil", "", "", "", 554, "", "rtsp://evil",
         "rtsp://...@evil", "rtsp://u@h:*******@evil", "its host cannot be told from its user information"},
        {"rtsp://u:pw@[::1]:/x@evil:1", "", "", "", 554, "", "rtsp://[::1]/x@evil:1",
         "rtsp://...@evil:1", "rtsp://u:**@[::1]:/x@evil:1", "its host [::1] is an IPv6 address, and the client speaks IPv4 only"},
        {"rtsp://viewer:pa/ss@", "", "", "", 554, "", "rtsp://",
         "rtsp://...@", "rtsp://viewer:*****@", "it names no host"},
        {"rtsp://viewer:pa/ss@127.0.0.1:8o54/h264", "", "", "", 554, "", "rtsp://127.0.0.1:8o54/h264",
         "rtsp://...@127.0.0.1:8o54/h264", "rtsp://viewer:*****@127.0.0.1:8o54/h264", "the port '8o54' is not a number"},
        {"rtsp://viewer:pa/ss@127.0.0.1:70000/h264", "", "", "", 554, "", "rtsp://127.0.0.1:70000/h264",
         "rtsp://...@127.0.0.1:70000/h264", "rtsp://viewer:*****@127.0.0.1:70000/h264", "the port 70000 lies outside 1 to 65535"},
        {"rtsp://viewer:p ss@127.0.0.1/h264", "", "", "", 554, "", "rtsp://127.0.0.1/h264",
         nullptr, "rtsp://viewer:****@127.0.0.1/h264", "it holds a space or a control character"},
        {"http://viewer:pa/ss@127.0.0.1/x", "", "", "", 554, "", "http://127.0.0.1/x",
         nullptr, "http://viewer:*****@127.0.0.1/x", "it does not begin with rtsp://"},
        {"rtsp:viewer:secret@127.0.0.1/x", "", "", "", 554, "", "127.0.0.1/x",
         nullptr, "rtsp:*************@127.0.0.1/x", "it does not begin with rtsp://"},
        {"a:b@c://d@e/x", "", "", "", 554, "", "a:b@c://e/x",
         "...@e/x", "a:b@c://d@e/x", "it does not begin with rtsp://"},
        {"rtsp://[::1]:8554/a", "", "", "", 554, "", "rtsp://[::1]:8554/a",
         nullptr, "rtsp://[::1]:8554/a", "its host [::1] is an IPv6 address, and the client speaks IPv4 only"},
        {"rtsp://[::1]:8554/live@127.0.0.2:8555", "", "", "", 554, "", "rtsp://[::1]:8554/live@127.0.0.2:8555",
         "rtsp://...@127.0.0.2:8555", "rtsp://[::1]:8554/live@127.0.0.2:8555", "its host [::1] is an IPv6 address, and the client speaks IPv4 only"},
        {"rtsp://viewer:Pw@[fe80::1]/a", "", "", "", 554, "", "rtsp://[fe80::1]/a",
         nullptr, "rtsp://viewer:**@[fe80::1]/a", "its host [fe80::1] is an IPv6 address, and the client speaks IPv4 only"},
        {"rtsp://[::1:8554/a", "", "", "", 554, "", "rtsp://[::1:8554/a",
         nullptr, "rtsp://[::1:8554/a", "its host address in brackets cannot be read"},
        {"rtsp://camera:0/", "", "", "", 554, "", "rtsp://camera:0/",
         nullptr, "rtsp://camera:0/", "the port 0 lies outside 1 to 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const RTSPURL url(c.url);
        EXPECT_EQ(url.usable(), *c.host != 0);
        EXPECT_EQ(url.reason(), c.reason);
        EXPECT_EQ(url.withoutCredentials(), c.withoutCredentials);
        EXPECT_EQ(url.forLog(), c.logged ? c.logged : c.withoutCredentials);
        EXPECT_EQ(url.username(), c.user);
        EXPECT_EQ(url.password(), c.password);
        EXPECT_EQ(url.host(), c.host);
        EXPECT_EQ(url.port(), c.port);
        EXPECT_EQ(url.path(), c.path);
        std::string masked;
        for (const char* m = c.masked; *m; ++m) masked += *m == '*' ? std::string("\u25CF") : std::string(1, *m);
        EXPECT_EQ(RTSPURL::maskPassword(c.url), masked);
        // The client reads the same, and a usable URL less its user information, or with its
        // password as circles, names the same server, port and path.
        std::string user, password, host, path;
        uint16_t port = 0;
        EXPECT_EQ(RTSPClient::parseRTSPURL(c.url, user, password, host, port, path), url.usable());
        EXPECT_EQ(password, c.password);
        if (!url.usable()) continue;
        for (const std::string& form : {std::string(c.withoutCredentials), masked}) {
            SCOPED_TRACE(form);
            const RTSPURL other(form.c_str());
            EXPECT_TRUE(other.usable());
            EXPECT_EQ(other.host(), url.host());
            EXPECT_EQ(other.port(), url.port());
            EXPECT_EQ(other.path(), url.path());
        }
        EXPECT_EQ(RTSPURL(c.withoutCredentials).username(), "");
    }
}

// A URL edited from the text a window shows of it: where its password is still the circles, the
// real one (as written) stands there again with the other edits kept; a new password is taken as
// typed; the password never goes to a server other than the one the edited text names.
TEST(RtspUrlTest, AnEditedUrlWhosePasswordStaysAsCirclesKeepsTheRealOne) {
    const struct {
        const char* original;
        const char* edited;  // '*' for each circle
        const char* taken;
    } cases[] = {
        // Left as shown: the original, byte for byte.
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/h264", "rtsp://viewer:*****@127.0.0.1:8554/h264",
         "rtsp://viewer:pa/ss@127.0.0.1:8554/h264"},
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/live@main", "rtsp://viewer:*************************@main",
         "rtsp://viewer:pa/ss@127.0.0.1:8554/live@main"},
        {"rtsp:viewer:secret@127.0.0.1/x", "rtsp:*************@127.0.0.1/x", "rtsp:viewer:secret@127.0.0.1/x"},
        // The path, the port, the host or the user edited: the password as written, escapes and all.
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/h264", "rtsp://viewer:*****@127.0.0.1:8554/mpeg4",
         "rtsp://viewer:pa/ss@127.0.0.1:8554/mpeg4"},
        {"rtsp://admin:Se%2Fcr%40t@10.0.0.5/live", "rtsp://admin:***********@10.0.0.6:8554/live",
         "rtsp://admin:Se%2Fcr%40t@10.0.0.6:8554/live"},
        {"rtsp://admin:a:b@c%d@10.0.0.5/x", "rtsp://root:*******@10.0.0.5/x", "rtsp://root:a:b@c%d@10.0.0.5/x"},
        {"rtsp://admin:Se?cret@10.0.0.5/live", "rtsp://admin:***@10.0.0.5/live2", "rtsp://admin:Se?cret@10.0.0.5/live2"},
        // An '@' put in the path would read the raw password with another host: it goes in escaped.
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/h264", "rtsp://viewer:*****@127.0.0.1:8554/live@127.0.0.2:8555",
         "rtsp://viewer:pa%2Fss@127.0.0.1:8554/live@127.0.0.2:8555"},
        {"rtsp://viewer:x1/y@127.0.0.1/h264", "rtsp://viewer:****@127.0.0.1/h264/a@b", "rtsp://viewer:x1%2Fy@127.0.0.1/h264/a@b"},
        // The port deleted, with an '@' in the path: the empty port is the default one of the same server.
        {"rtsp://admin:secret@10.0.0.5:8554/live@10.0.0.9", "rtsp://admin:******@10.0.0.5:/live@10.0.0.9",
         "rtsp://admin:secret@10.0.0.5:/live@10.0.0.9"},
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/h264", "rtsp://viewer:*****@127.0.0.1:/live@127.0.0.2:8555",
         "rtsp://viewer:pa%2Fss@127.0.0.1:/live@127.0.0.2:8555"},
        // Refused as it was (its server cannot be told): the password stays as written.
        {"rtsp://viewer:pa/ss@127.0.0.1:8554/live@main", "rtsp://viewer:*************************@main/x",
         "rtsp://viewer:pa/ss@127.0.0.1:8554/live@main/x"},
        // A new password, or one partly typed over the circles, is the one typed.
        {"rtsp://viewer:pa/ss@127.0.0.1/h264", "rtsp://viewer:n3w@127.0.0.1/h264", "rtsp://viewer:n3w@127.0.0.1/h264"},
        {"rtsp://viewer:pa/ss@127.0.0.1/h264", "rtsp://viewer:**x**@127.0.0.1/h264", "rtsp://viewer:**x**@127.0.0.1/h264"},
        {"rtsp://viewer:pa/ss@127.0.0.1/h264", "rtsp://viewer:@127.0.0.1/h264", "rtsp://viewer:@127.0.0.1/h264"},
        {"rtsp://viewer:pa/ss@127.0.0.1/h264", "rtsp://127.0.0.1/h264", "rtsp://127.0.0.1/h264"},
        // No password to put back: the text as typed.
        {"rtsp://viewer@127.0.0.1/h264", "rtsp://viewer:***@127.0.0.1/h264", "rtsp://viewer:***@127.0.0.1/h264"},
        {"rtsp://127.0.0.1/h264", "rtsp://127.0.0.1/h265", "rtsp://127.0.0.1/h265"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited);
        auto circles = [](const char* text) {
            std::string out;
            for (const char* e = text; *e; ++e) out += *e == '*' ? std::string("\u25CF") : std::string(1, *e);
            return out;
        };
        const std::string edited = circles(c.edited);
        const std::string taken = RTSPURL::unmaskPassword(edited, c.original);
        EXPECT_EQ(taken, circles(c.taken));
        const RTSPURL read(taken.c_str()), shown(edited.c_str());
        if (read.usable()) {
            EXPECT_EQ(read.host(), shown.host());
            EXPECT_EQ(read.port(), shown.port());
        }
    }
}

// ---- session descriptions -------------------------------------------------------------------------

class RtspSdpTest : public testing::Test {
protected:
    void SetUp() override {
        m_scheduler = BasicTaskScheduler::createNew();
        m_env = BasicUsageEnvironment::createNew(*m_scheduler);
    }
    void TearDown() override {
        m_env->reclaim();
        delete m_scheduler;
    }
    BasicTaskScheduler* m_scheduler = nullptr;
    BasicUsageEnvironment* m_env = nullptr;
};

TEST_F(RtspSdpTest, DescriptionGivesTheMediaAndTheirParameters) {
    const char* sdp =
        "v=0\r\no=- 1 1 IN IP4 10.0.0.5\r\ns=Camera\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
        "a=source-filter: incl IN IP4 232.1.1.1 10.0.0.5\r\na=control:rtsp://10.0.0.5/cvVideo\r\n"
        "m=video 5000 RTP/AVP 96\r\nb=AS:1500\r\na=rtpmap:96 H264/90000\r\n"
        "a=fmtp:96 packetization-mode=1; profile-level-id=42C01E; sprop-parameter-sets=Z0LAHg==,aM4G4g==\r\n"
        "a=control:track1\r\na=framerate:29.97\r\n"
        "m=video 0 RTP/AVP 97\nc=IN IP4 232.1.1.1/16\na=rtpmap:97 MP4V-ES/90000\na=fmtp:97 profile-level-id=1;config=000001B001\n"
        "m=video 0 RTP/AVP 26\r\n"
        "m=audio 0 RTP/AVP 0\r\n";
    MediaSession* session = MediaSession::createNew(*m_env, sdp);
    ASSERT_NE(session, nullptr);
    EXPECT_STREQ(session->sessionName(), "Camera");
    EXPECT_STREQ(session->controlPath(), "rtsp://10.0.0.5/cvVideo");
    EXPECT_EQ(session->sourceFilterAddr(), htonl(0x0A000005));
    MediaSubsessionIterator it(*session);
    MediaSubsession* h264 = it.next();
    MediaSubsession* mp4v = it.next();
    MediaSubsession* jpeg = it.next();
    MediaSubsession* audio = it.next();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(it.next(), nullptr);

    EXPECT_STREQ(h264->codecName(), "H264");
    EXPECT_EQ(h264->rtpTimestampFrequency(), 90000u);
    EXPECT_EQ(h264->bandwidth(), 1500u);
    EXPECT_EQ(h264->clientPortNum(), 5000);
    EXPECT_STREQ(h264->controlPath(), "track1");
    EXPECT_STREQ(h264->connectionEndpointName(), "0.0.0.0");
    EXPECT_STREQ(h264->fmtp_spropparametersets(), "Z0LAHg==,aM4G4g==");
    EXPECT_STREQ(h264->attrVal_str("Profile-Level-Id"), "42C01E");
    EXPECT_EQ(h264->attrVal_unsigned("packetization-mode"), 1u);
    EXPECT_DOUBLE_EQ(h264->videoFPS(), 29.97);

    EXPECT_STREQ(mp4v->codecName(), "MP4V-ES");
    EXPECT_STREQ(mp4v->connectionEndpointName(), "232.1.1.1");
    EXPECT_EQ(parseGeneralConfigStr(mp4v->fmtp_config()), (std::vector<uint8_t>{0, 0, 1, 0xB0, 0x01}));
    EXPECT_EQ(mp4v->bandwidth(), 0u);

    EXPECT_STREQ(jpeg->codecName(), "JPEG");  // static payload type 26
    EXPECT_EQ(jpeg->rtpTimestampFrequency(), 90000u);
    EXPECT_STREQ(audio->mediumName(), "audio");
    EXPECT_STREQ(audio->codecName(), "PCMU");
    EXPECT_FALSE(audio->initiate());
    EXPECT_NE(std::strstr(m_env->getResultMsg(), "PCMU"), nullptr);
    Medium::close(session);
}

TEST_F(RtspSdpTest, SubsessionWithoutFixedPortTakesAFreeEvenPair) {
    MediaSession* session = MediaSession::createNew(*m_env, "v=0\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n");
    ASSERT_NE(session, nullptr);
    MediaSubsession* subsession = session->subsession(0);
    ASSERT_TRUE(subsession->initiate());
    EXPECT_NE(subsession->clientPortNum(), 0);
    EXPECT_EQ(subsession->clientPortNum() % 2, 0);
    ASSERT_NE(subsession->rtpSource(), nullptr);
    EXPECT_GE(subsession->rtpSource()->socketNum(), 0);
    EXPECT_NE(subsession->rtcpInstance(), nullptr);
    Medium::close(session);
}

TEST_F(RtspSdpTest, MalformedDescriptionsAreRefused) {
    for (const char* sdp : {"", "o=- 1 1 IN IP4 1.2.3.4\r\n", "v=0\r\nm=video\r\n", "v=0\r\nm=video 99999 RTP/AVP 96\r\n",
                            "v=0\r\nm=video 0 RTP/AVP 300\r\n"}) {
        EXPECT_EQ(MediaSession::createNew(*m_env, sdp), nullptr) << sdp;
    }
}

// ---- depacketising --------------------------------------------------------------------------------

namespace {

std::string Rtp(uint8_t payloadType, uint16_t seq, uint32_t timestamp, bool marker, const std::string& payload) {
    std::string packet(12, '\0');
    packet[0] = char(0x80);
    packet[1] = char((marker ? 0x80 : 0) | payloadType);
    packet[2] = char(seq >> 8);
    packet[3] = char(seq);
    for (int i = 0; i < 4; ++i) packet[4 + i] = char(timestamp >> (24 - 8 * i));
    packet[8] = 0x55;
    return packet + payload;
}

// Reads every unit a source delivers.
struct Reader {
    explicit Reader(FramedSource* source, unsigned size = 4096) : source(source), buffer(size) {}
    void Next() { source->getNextFrame(buffer.data(), unsigned(buffer.size()), After, this, nullptr, nullptr); }
    static void After(void* self, unsigned size, unsigned truncated, timeval, unsigned) {
        auto* reader = static_cast<Reader*>(self);
        reader->units.emplace_back(reinterpret_cast<char*>(reader->buffer.data()), size);
        reader->truncated.push_back(truncated);
        reader->Next();
    }
    void Feed(RTPSource* rtp, const std::string& packet) {
        rtp->incomingPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
    }
    FramedSource* source;
    std::vector<uint8_t> buffer;
    std::vector<std::string> units;
    std::vector<unsigned> truncated;
};

}  // namespace

TEST_F(RtspSdpTest, H264PacketsBecomeNalUnitsInSequenceOrder) {
    H264VideoRTPSource* source = H264VideoRTPSource::createNew(*m_env, -1, 96);
    Reader reader(source);
    reader.Next();
    // STAP-A with SPS and PPS, then an IDR slice in three FU-A fragments sent out of order.
    std::string stap = std::string("\x18\x00\x03\x67\x42\x1e\x00\x02\x68\xce", 10);
    reader.Feed(source, Rtp(96, 100, 0, false, stap));
    reader.Feed(source, Rtp(96, 102, 0, false, std::string("\x7c\x05" "BB", 4)));
    reader.Feed(source, Rtp(96, 101, 0, false, std::string("\x7c\x85" "AA", 4)));
    reader.Feed(source, Rtp(96, 103, 0, true, std::string("\x7c\x45" "CC", 4)));
    // A slice whose middle fragment is lost (the window gives up on it) is dropped, the next one is whole.
    source->setPacketReorderingThresholdTime(0);
    reader.Feed(source, Rtp(96, 104, 3000, false, std::string("\x7c\x81" "DD", 4)));
    reader.Feed(source, Rtp(96, 106, 3000, true, std::string("\x7c\x41" "FF", 4)));
    reader.Feed(source, Rtp(96, 107, 6000, true, std::string("\x41\x9a", 2)));
    // A late duplicate changes nothing.
    reader.Feed(source, Rtp(96, 103, 0, true, std::string("\x7c\x45" "CC", 4)));

    EXPECT_EQ(reader.units, (std::vector<std::string>{std::string("\x67\x42\x1e", 3), std::string("\x68\xce", 2),
                                                      std::string("\x65" "AABBCC", 7), std::string("\x41\x9a", 2)}));
    EXPECT_EQ(source->numFramesDiscarded(), 1u);
    RTPReceptionStatsDB::Iterator it(source->receptionStatsDB());
    RTPReceptionStats* stats = it.next(true);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->totNumPacketsReceived(), 8u);  // the duplicate counts as received
    EXPECT_EQ(stats->highestExtSeqNumReceived() - stats->baseExtSeqNumReceived() + 1, 8u);  // 100..107
    EXPECT_FALSE(source->hasBeenSynchronizedUsingRTCP());
    Medium::close(source);
}

TEST_F(RtspSdpTest, Mpeg4UnitsEndAtTheMarkerAndRestartAtAStartCodeAfterALoss) {
    MPEG4ESVideoRTPSource* source = MPEG4ESVideoRTPSource::createNew(*m_env, -1, 96);
    source->setPacketReorderingThresholdTime(0);
    Reader reader(source);
    reader.Next();
    reader.Feed(source, Rtp(96, 1, 0, false, std::string("\0\0\1\xb6" "a", 5)));
    reader.Feed(source, Rtp(96, 2, 0, true, "b"));
    reader.Feed(source, Rtp(96, 4, 3000, true, "lost start"));  // 3 is missing
    reader.Feed(source, Rtp(96, 5, 6000, true, std::string("\0\0\1\xb6" "c", 5)));
    EXPECT_EQ(reader.units, (std::vector<std::string>{std::string("\0\0\1\xb6" "ab", 6), std::string("\0\0\1\xb6" "c", 5)}));
    Medium::close(source);
}

TEST(RtspJpegTest, QuantisationTablesOfQ50AreTheStandardOnes) {
    uint8_t tables[128];
    JPEGVideoRTPSource::makeQuantizationTables(50, tables);
    const uint8_t lumaZigzag[8] = {16, 11, 12, 14, 12, 10, 16, 14};
    EXPECT_EQ(std::memcmp(tables, lumaZigzag, 8), 0);
    EXPECT_EQ(tables[64], 17);
    EXPECT_EQ(tables[127], 99);
    JPEGVideoRTPSource::makeQuantizationTables(99, tables);
    EXPECT_EQ(tables[0], 1);  // 16 * 2 / 100 rounds to 0 and is raised to 1

    std::vector<uint8_t> headers = JPEGVideoRTPSource::makeHeaders(1, 320, 240, tables, 128, 0, 4);
    ASSERT_GT(headers.size(), 600u);
    EXPECT_EQ(headers[0], 0xFF);
    EXPECT_EQ(headers[1], 0xD8);
    auto find = [&headers](uint8_t marker) {
        for (size_t i = 0; i + 1 < headers.size(); ++i)
            if (headers[i] == 0xFF && headers[i + 1] == marker) return i;
        return size_t(0);
    };
    size_t sof = find(0xC0);
    ASSERT_NE(sof, 0u);
    EXPECT_EQ((headers[sof + 5] << 8) | headers[sof + 6], 240);
    EXPECT_EQ((headers[sof + 7] << 8) | headers[sof + 8], 320);
    EXPECT_EQ(headers[sof + 11], 0x22);  // 4:2:0
    size_t dri = find(0xDD);
    ASSERT_NE(dri, 0u);
    EXPECT_EQ(headers[dri + 5], 4);
    EXPECT_EQ(headers[headers.size() - 14], 0xFF);
    EXPECT_EQ(headers[headers.size() - 13], 0xDA);  // ends with the start of scan
}

TEST_F(RtspSdpTest, JpegFragmentsWithAGapAreDropped) {
    JPEGVideoRTPSource* source = JPEGVideoRTPSource::createNew(*m_env, -1);
    source->setPacketReorderingThresholdTime(0);
    Reader reader(source, 8192);
    reader.Next();
    auto fragment = [](size_t offset, const std::string& data) {
        return std::string{0, char(offset >> 16), char(offset >> 8), char(offset), 1, 50, 40, 30} + data;
    };
    reader.Feed(source, Rtp(26, 1, 0, false, fragment(0, "abcd")));
    reader.Feed(source, Rtp(26, 2, 0, true, fragment(4, "ef")));
    reader.Feed(source, Rtp(26, 3, 3000, false, fragment(0, "abcd")));
    reader.Feed(source, Rtp(26, 5, 3000, true, fragment(8, "ij")));  // 4 lost
    ASSERT_EQ(reader.units.size(), 1u);
    const std::string& unit = reader.units[0];
    EXPECT_EQ(unit.substr(unit.size() - 8), std::string("abcdef\xff\xd9", 8));
    Medium::close(source);
}

namespace {

// A JPEG packet of a 40x32 4:2:0 picture: main header, the quantisation table header when given
// (precision, then the table bytes; none for a picture that refers to tables sent before), then
// the scan bytes.
std::string JpegPacket(size_t offset, uint8_t q, const std::string* tables, uint8_t precision, const std::string& scan) {
    std::string p{0, char(offset >> 16), char(offset >> 8), char(offset), 1, char(q), 5, 4};
    if (tables) p += std::string{0, char(precision), char(tables->size() >> 8), char(tables->size())} + *tables;
    return p + scan;
}

// The quantisation tables a picture's headers define: (precision and id byte, table bytes).
std::vector<std::pair<int, std::string>> Dqts(const std::string& unit) {
    std::vector<std::pair<int, std::string>> out;
    for (size_t i = 2; i + 4 < unit.size() && !(uint8_t(unit[i]) == 0xFF && uint8_t(unit[i + 1]) == 0xDA);) {
        const size_t length = (size_t(uint8_t(unit[i + 2])) << 8) | uint8_t(unit[i + 3]);
        if (uint8_t(unit[i + 1]) == 0xDB) out.emplace_back(uint8_t(unit[i + 4]), unit.substr(i + 5, length - 3));
        i += 2 + length;
    }
    return out;
}

std::string Table(size_t size, char first) {
    std::string t(size, '\0');
    for (size_t i = 0; i < size; ++i) t[i] = char(first + i);
    return t;
}

}  // namespace

// Dynamic tables (Q of 128 and above) come with the first picture that uses them and are kept for
// the pictures that refer to them; 16-bit tables take 128 bytes each. A table header whose length
// does not fit its precision is refused whole (no read past its bytes), counted and logged once.
TEST_F(RtspSdpTest, JpegDynamicAnd16BitTablesAreCheckedCachedAndReused) {
    JPEGVideoRTPSource* source = JPEGVideoRTPSource::createNew(*m_env, -1);
    source->setPacketReorderingThresholdTime(0);
    Reader reader(source, 8192);
    reader.Next();
    LogCapture log;
    const std::string luma = Table(64, 1), chroma = Table(64, 65), wide = Table(128, 2), wide2 = Table(128, 3);
    uint16_t seq = 1;
    uint32_t time = 0;
    struct Case {
        const char* what;
        uint8_t q;
        std::string tables;
        uint8_t precision;
        std::vector<std::pair<int, std::string>> dqts;  // empty: the picture is refused
    } cases[] = {
        {"two 8-bit tables", 200, luma + chroma, 0, {{0x00, luma}, {0x01, chroma}}},
        {"the cached tables of Q 200", 200, "", 0, {{0x00, luma}, {0x01, chroma}}},
        {"one table for both", 130, luma, 0, {{0x00, luma}, {0x01, luma}}},
        {"two 16-bit tables", 201, wide + wide2, 3, {{0x10, wide}, {0x11, wide2}}},
        {"a 16-bit and an 8-bit table", 202, wide + chroma, 1, {{0x10, wide}, {0x01, chroma}}},
        {"an 8-bit and a 16-bit table", 203, luma + wide, 2, {{0x00, luma}, {0x11, wide}}},
        {"the cached 16-bit tables of Q 201", 201, "", 0, {{0x10, wide}, {0x11, wide2}}},
        {"tables never sent", 204, "", 0, {}},
        {"Q 255 without tables", 255, "", 0, {}},
        {"a 16-bit table in 64 bytes", 128, luma, 1, {}},
        {"16-bit tables in 192 bytes", 205, wide + luma, 3, {}},
        {"a length between two tables", 206, luma + luma.substr(0, 10), 0, {}},
        {"again a 16-bit table in 64 bytes", 129, luma, 1, {}},
        {"Q 200 still cached", 200, "", 0, {{0x00, luma}, {0x01, chroma}}},
    };
    unsigned refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = reader.units.size();
        const unsigned discarded = source->numFramesDiscarded();
        time += 3000;
        reader.Feed(source, Rtp(26, seq++, time, false, JpegPacket(0, c.q, &c.tables, c.precision, "ab")));
        reader.Feed(source, Rtp(26, seq++, time, true, JpegPacket(2, c.q, nullptr, 0, "cd")));
        if (c.dqts.empty()) {
            ++refused;
            EXPECT_EQ(reader.units.size(), before);
            EXPECT_EQ(source->numFramesDiscarded(), discarded + 1);
            continue;
        }
        ASSERT_EQ(reader.units.size(), before + 1);
        EXPECT_EQ(Dqts(reader.units.back()), c.dqts);
        EXPECT_EQ(reader.units.back().substr(reader.units.back().size() - 6), std::string("abcd\xff\xd9", 6));
    }
    EXPECT_EQ(refused, 6u);
    // Only the tables that do not fit their precision are logged, and only once.
    size_t lines = 0;
    for (const std::wstring& line : log.Lines())
        if (line.find(L"RTSP - JPEG quantisation tables") != std::wstring::npos) ++lines;
    EXPECT_EQ(lines, 1u);
    // The header builder itself refuses tables shorter than their precision says.
    EXPECT_TRUE(JPEGVideoRTPSource::makeHeaders(1, 40, 32, reinterpret_cast<const uint8_t*>(luma.data()), 64, 1, 0).empty());
    EXPECT_FALSE(JPEGVideoRTPSource::makeHeaders(1, 40, 32, reinterpret_cast<const uint8_t*>(wide.data()), 128, 1, 0).empty());
    Medium::close(source);
}

// ---- scheduler ------------------------------------------------------------------------------------

TEST(RtspSchedulerTest, DelayedTasksRunInOrderAndCancelledOnesNever) {
    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    struct State {
        std::vector<int> order;
        EventLoopWatchVariable watch{0};
    } state;
    static State* current;
    current = &state;
    TaskFunc* push = [](void* data) { current->order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); };
    // Every task is scheduled at one tick, so a pause between the calls cannot reorder them.
    ZRN_Clock::Freeze();
    scheduler->scheduleDelayedTask(30000, push, reinterpret_cast<void*>(3));
    TaskToken cancelled = scheduler->scheduleDelayedTask(10000, push, reinterpret_cast<void*>(99));
    scheduler->scheduleDelayedTask(0, push, reinterpret_cast<void*>(1));
    scheduler->scheduleDelayedTask(20000, push, reinterpret_cast<void*>(2));
    scheduler->scheduleDelayedTask(40000, [](void*) { current->watch = 1; }, nullptr);
    scheduler->unscheduleDelayedTask(cancelled);
    EXPECT_EQ(cancelled, 0u);
    ZRN_Clock::Reset();
    scheduler->doEventLoop(&state.watch);
    EXPECT_EQ(state.order, (std::vector<int>{1, 2, 3}));
    delete scheduler;
}

TEST(RtspSchedulerTest, AnotherThreadWakesTheLoopThroughATriggerAndTheWatchVariable) {
    BasicTaskScheduler* scheduler = BasicTaskScheduler::createNew();
    static std::atomic<int> triggered{0};
    triggered = 0;
    EventTriggerId id = scheduler->createEventTrigger([](void* data) {
        triggered = static_cast<int>(reinterpret_cast<intptr_t>(data));
    });
    ASSERT_NE(id, 0u);
    EventLoopWatchVariable watch{0};
    std::thread other([&] {
        scheduler->triggerEvent(id, reinterpret_cast<void*>(7));
        // A task scheduled from this thread runs on the loop's thread.
        scheduler->scheduleDelayedTask(0, [](void* w) { *static_cast<EventLoopWatchVariable*>(w) = 1; }, &watch);
    });
    scheduler->doEventLoop(&watch);
    other.join();
    EXPECT_EQ(triggered, 7);
    scheduler->deleteEventTrigger(id);
    delete scheduler;
}
