// The client against a scripted server of our own, for what the real server will not do.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>
#include "LogCapture.h"
#include "ScriptedResponder.h"
#include "StreamReceiver.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/rtsp/MD5.h"

namespace {

// The media-level control attribute is relative, so the client has to join it to the Content-Base
// from the DESCRIBE answer to get the SETUP URL. Payload type 96 must agree with the one that
// Rtp() writes.
const char kH264Sdp[] =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=scripted\r\nt=0 0\r\na=control:*\r\n"
    "m=video 0 RTP/AVP 96\r\nc=IN IP4 0.0.0.0\r\nb=AS:2000\r\na=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0LAHtkBQfsBEAAAAwAQAAADA8jxYuSA,aMuMsg==\r\n"
    "a=control:stream=0\r\n";
const char kAudioSdp[] =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=audio\r\nt=0 0\r\n"
    "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/16000/1\r\na=control:trackID=1\r\n";
constexpr uint32_t kSsrc = 0x11223344;

// Builds a packet with the fixed 12-byte RTP header: 0x80 is version 2 without padding, extension
// or contributing sources, and the next byte joins the marker bit to payload type 96, so a marked
// packet has 0xE0 there. Numbers go out in network byte order: timestamp 3000 becomes 00 00 0B B8.
std::string Rtp(uint16_t seq, uint32_t timestamp, bool marker, const std::string& payload) {
    std::string packet(12, '\0');
    packet[0] = char(0x80);
    packet[1] = char((marker ? 0x80 : 0) | 96);
    packet[2] = char(seq >> 8);
    packet[3] = char(seq);
    for (int i = 0; i < 4; ++i) packet[4 + i] = char(timestamp >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) packet[8 + i] = char(kSsrc >> (24 - 8 * i));
    return packet + payload;
}

std::string Put32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// An RTCP sender report (type 200) without report blocks. The length field counts 32-bit words
// less one: 28 bytes are 7 words, hence 6. It ties an NTP time to an RTP timestamp, from which the
// client can work out presentation times; the last two words are the packet and byte counts.
std::string SenderReport(uint32_t ntpSeconds, uint32_t ntpFraction, uint32_t rtpTimestamp) {
    return std::string{char(0x80), char(200), 0, 6} + Put32(kSsrc) + Put32(ntpSeconds) + Put32(ntpFraction) +
           Put32(rtpTimestamp) + Put32(10) + Put32(1000);
}

// An RTCP BYE (type 203) naming one source, which is the 1 in 0x81. Its 8 bytes are 2 words, so
// the length field is 1.
std::string Bye() {
    return std::string{char(0x81), char(203), 0, 1} + Put32(kSsrc);
}

// The session set-up of a one-stream H.264 server, interleaved on channels 0 and 1; after PLAY the
// given bytes are sent.
ScriptedResponder::Script H264Server(std::function<std::string()> afterPlay) {
    // The script holds its own copy of afterPlay, so it may outlive the caller's function object.
    // Whatever that function captured by reference must still live as long as the server does.
    return [afterPlay](const ScriptedResponder::Request& request, ScriptedResponder& responder) -> std::string {
        using R = ScriptedResponder;
        if (request.method == "OPTIONS")
            return R::Answer(request, 200, "OK", "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n");
        if (request.method == "DESCRIBE")
            return R::Answer(request, 200, "OK", "Content-Type: application/sdp\r\nContent-Base: " + request.url + "/\r\n",
                             kH264Sdp);
        if (request.method == "SETUP")
            return R::Answer(request, 200, "OK",
                             "Transport: RTP/AVP/TCP;unicast;interleaved=0-1;ssrc=11223344\r\nSession: 4711;timeout=60\r\n");
        // The answer is pushed here rather than returned, so that it goes ahead of the media bytes
        // on the same connection. The empty string returned afterwards leaves nothing more to
        // answer.
        if (request.method == "PLAY") {
            responder.Push(R::Answer(request, 200, "OK", "Session: 4711\r\nRange: npt=0.000-\r\n"));
            responder.Push(afterPlay());
            return "";
        }
        return R::Answer(request, 200, "OK", "Session: 4711\r\n");
    };
}

StreamReceiver::Options Options(int port, unsigned units, uint32_t timeLimitMs = 10000) {
    StreamReceiver::Options options;
    options.url = "rtsp://127.0.0.1:" + std::to_string(port) + "/cvVideo";
    options.tcp = true;
    options.units = units;
    options.timeLimitMs = timeLimitMs;
    return options;
}

}  // namespace

// A connection that fails reaches the OPTIONS handler with its error, and the client's one Error line
// gives the cause with the system's own text for it, and the URL.
struct ConnectionFailureCase {
    const char* name;
    // With kNobody and kUnknownName the client is pointed away from the scripted server, so only
    // kCloses and kGarbles use the script.
    enum Server { kNobody, kCloses, kGarbles, kUnknownName } server;
    int error;           // the handler gets it negated
    const char* failure;  // the line's text before the system's text in brackets
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ConnectionFailureCase& c, std::ostream* os) { *os << c.name; }

class RtspConnectionFailureTest : public testing::TestWithParam<ConnectionFailureCase> {};

TEST_P(RtspConnectionFailureTest, TheHandlerGetsTheErrorAndTheLogItsSystemText) {
    const ConnectionFailureCase& c = GetParam();
    ScriptedResponder server([&c](const ScriptedResponder::Request&, ScriptedResponder& responder) {
        // The status code is a word where a number belongs, so the answer arrives whole but cannot
        // be parsed. In the kCloses case the connection ends with no answer at all.
        if (c.server == ConnectionFailureCase::kGarbles) return std::string("RTSP/1.0 two-hundred OK\r\nCSeq: 1\r\n\r\n");
        responder.CloseConnection();
        return std::string();
    });
    StreamReceiver::Options options = Options(server.Port(), 1);
    std::string failure = c.failure;
    std::string reason = strerror(c.error);
    if (c.server == ConnectionFailureCase::kNobody) {
        // Binding to port 0 lets the system choose a free port, and getsockname reads which one it
        // was. The socket never listens, and after it is closed a connection to that port is
        // refused.
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
        close(probe);  // nobody listens on that port now
        options = Options(ntohs(address.sin_port), 1);
    } else if (c.server == ConnectionFailureCase::kUnknownName) {
        // A name with an empty label: the resolver refuses it without asking any name server, so
        // that nothing leaves the machine.
        const std::string host = "no-such-host..invalid";
        // The name becomes part of the expected text, so the failure reads: The server's name
        // 'no-such-host..invalid' cannot be resolved.
        options.url = "rtsp://" + host + "/cvVideo";
        failure += " '" + host + "' cannot be resolved";
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // The test asks the resolver the same question itself and takes its error text, so the
        // expectation holds whatever wording or code the system's library uses. The assertion
        // below stops the test if the name resolves after all.
        const int resolved = getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (found != nullptr) freeaddrinfo(found);
        ASSERT_NE(resolved, 0);
        reason = gai_strerror(resolved);
    }
    // Declared before the receiver, so it is destroyed after it: lines that the client logs while
    // closing still go to the captured log and not to the previous one.
    LogCapture log;
    StreamReceiver receiver;
    EXPECT_FALSE(receiver.Run(options));
    EXPECT_EQ(receiver.optionsResult, -c.error);
    ASSERT_EQ(receiver.resultStrings.size(), 1u);
    // The same cause is expected in two forms: the handler's string has the system text after a
    // colon, while the log line has it in brackets and adds the URL.
    EXPECT_EQ(receiver.resultStrings[0], failure + ": " + reason);
    const std::wstring line = L"RTSP - " + ZRN_Utf8ToWide(failure) + L" (" + ZRN_Utf8ToWide(reason) + L") at URL '" +
                              ZRN_Utf8ToWide(options.url) + L"'";
    // Comparing the whole list also proves that there is exactly one Error line; a second one, or
    // a repeat of the first, fails the test.
    EXPECT_EQ(log.Lines(ZRN_LOG_ERROR), std::vector<std::wstring>{line});
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RtspConnectionFailureTest,
    testing::Values(
        ConnectionFailureCase{"refused", ConnectionFailureCase::kNobody, ECONNREFUSED, "Connection to the server failed"},
        ConnectionFailureCase{"closed", ConnectionFailureCase::kCloses, ECONNRESET, "The server closed the connection"},
        ConnectionFailureCase{"garbled", ConnectionFailureCase::kGarbles, EPROTO, "The server's answer is malformed"},
        ConnectionFailureCase{"unknown_name", ConnectionFailureCase::kUnknownName, ENXIO, "The server's name"}),
    [](const testing::TestParamInfo<ConnectionFailureCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    const char* refusedMethod;
    // A refusal reaches the handler as the positive RTSP status, unlike the connection failures
    // above, which arrive as negated system errors. The two kinds can therefore be told apart by
    // sign.
    int code;
    bool tcp;
};

class RtspRefusalTest : public testing::TestWithParam<RefusalCase> {};

// The server follows the normal H.264 script up to the chosen method and refuses that one. With
// setup_461, for example, OPTIONS and DESCRIBE succeed, setupResult must be 461 and SETUP must be
// the last request recorded.
TEST_P(RtspRefusalTest, TheHandlerGetsTheServersCode) {
    const RefusalCase& c = GetParam();
    ScriptedResponder server([&c](const ScriptedResponder::Request& request, ScriptedResponder& responder) {
        if (request.method == c.refusedMethod) {
            // A redirect comes with a Location, as a real one would. The test still expects 301
            // itself as the result, so the client must report the redirect to the handler and not
            // follow it.
            std::string headers = c.code == 301 ? "Location: rtsp://192.0.2.1/elsewhere\r\n" : "";
            return ScriptedResponder::Answer(request, c.code, "Refused", headers);
        }
        // A fresh script is built for each request, which works because H264Server keeps no state
        // between requests. No media follows PLAY.
        return H264Server([] { return std::string(); })(request, responder);
    });
    StreamReceiver receiver;
    StreamReceiver::Options options = Options(server.Port(), 1);
    options.tcp = c.tcp;
    EXPECT_FALSE(receiver.Run(options));
    // Each step has its own result in the receiver, so the one to check is picked by the method
    // that was refused.
    int result = std::string(c.refusedMethod) == "DESCRIBE" ? receiver.describeResult
                 : std::string(c.refusedMethod) == "SETUP"  ? receiver.setupResult
                                                            : receiver.playResult;
    EXPECT_EQ(result, c.code);
    // The refusal ends the set-up: nothing after the refused request was sent.
    std::vector<ScriptedResponder::Request> requests = server.Requests();
    // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().method, c.refusedMethod);
}

INSTANTIATE_TEST_SUITE_P(Codes, RtspRefusalTest,
                         testing::Values(RefusalCase{"describe_404", "DESCRIBE", 404, false},
                                         RefusalCase{"describe_redirect", "DESCRIBE", 301, false},
                                         RefusalCase{"setup_461", "SETUP", 461, true},
                                         RefusalCase{"play_454", "PLAY", 454, false}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(RtspScriptedTest, RequestsCarryTheUserAgentTheSessionAndRisingSequenceNumbers) {
    // One marked packet holding a three-byte IDR slice is enough: Run is asked for a single unit,
    // gets it, and goes on to TEARDOWN, so that the whole exchange is recorded.
    ScriptedResponder server(H264Server([] { return ScriptedResponder::Interleaved(0, Rtp(1, 0, true, "\x65\x88\x84")); }));
    StreamReceiver receiver;
    ASSERT_TRUE(receiver.Run(Options(server.Port(), 1)));
    std::vector<ScriptedResponder::Request> requests = server.Requests();
    std::vector<std::string> methods;
    for (const auto& request : requests) methods.push_back(request.method);
    // The list must match exactly, in order. This also makes the fixed indexes below meaningful: 1
    // is DESCRIBE, 2 SETUP, 3 PLAY and 4 TEARDOWN.
    EXPECT_EQ(methods, (std::vector<std::string>{"OPTIONS", "DESCRIBE", "SETUP", "PLAY", "TEARDOWN"}));
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].Header("user-agent"), "ZOV Quorrel");
        if (i > 0) {
            // Only a rise is required, not a step of one, so gaps in the numbering are allowed but
            // a repeated number is not.
            EXPECT_GT(requests[i].cseq, requests[i - 1].cseq);
        }
    }
    EXPECT_EQ(requests[1].Header("accept"), "application/sdp");
    // SETUP goes to the control URL under the Content-Base; PLAY and TEARDOWN to the session.
    EXPECT_EQ(requests[2].url, "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/cvVideo/stream=0");
    EXPECT_EQ(requests[2].Header("transport"), "RTP/AVP/TCP;unicast;interleaved=0-1");
    EXPECT_EQ(requests[3].Header("session"), "4711");
    EXPECT_EQ(requests[3].Header("range"), "npt=0.000-");
    EXPECT_EQ(requests[4].Header("session"), "4711");
    EXPECT_EQ(receiver.teardownResult, 0);
}

TEST(RtspScriptedTest, AudioOnlyDescriptionIsNotInitiated) {
    ScriptedResponder server([](const ScriptedResponder::Request& request, ScriptedResponder&) {
        if (request.method == "DESCRIBE") return ScriptedResponder::Answer(request, 200, "OK", "", kAudioSdp);
        return ScriptedResponder::Answer(request, 200, "OK");
    });
    StreamReceiver receiver;
    EXPECT_FALSE(receiver.Run(Options(server.Port(), 1)));
    // DESCRIBE itself succeeds, and the codec name is read from the description. The run fails
    // only afterwards, with a message that the stream is not supported, so a zero here and a false
    // Run belong together.
    EXPECT_EQ(receiver.describeResult, 0);
    EXPECT_EQ(receiver.codec, "MPEG4-GENERIC");
    EXPECT_NE(receiver.failure.find("not supported"), std::string::npos) << receiver.failure;
}

TEST(RtspScriptedTest, ServerThatNeverAnswersLeavesTheHandlerUncalled) {
    // An empty string from the script means that nothing is sent, while the connection stays open.
    // The client can then end only by its own time limit, set to 300 ms below to keep the test
    // short.
    ScriptedResponder server([](const ScriptedResponder::Request&, ScriptedResponder&) { return std::string(); });
    {
        StreamReceiver receiver;
        EXPECT_FALSE(receiver.Run(Options(server.Port(), 1, 300)));
        // Handler results seen in these tests are 0, a negated system error or a status such as
        // 404, so 1 can stand for a handler that was not called.
        EXPECT_EQ(receiver.optionsResult, 1);  // never called
        EXPECT_EQ(receiver.failure, "time limit reached");
    }  // closing the client with the request still open is clean
    // One request, so the client neither repeated OPTIONS nor went on to the next step while
    // waiting.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(RtspScriptedTest, ByeFromTheServerCallsTheByeHandler) {
    // Channel 0 carries RTP and channel 1 RTCP, as agreed in the SETUP answer. Both frames go in
    // one push, so the unit comes before the BYE.
    ScriptedResponder server(H264Server([] {
        return ScriptedResponder::Interleaved(0, Rtp(1, 0, true, "\x65\x88\x84")) +
               ScriptedResponder::Interleaved(1, Bye());
    }));
    StreamReceiver receiver;
    // A hundred units are asked for and one is sent, so the run cannot end by reaching its goal.
    // It must come back false, with the BYE noted and the one unit kept.
    EXPECT_FALSE(receiver.Run(Options(server.Port(), 100)));
    EXPECT_TRUE(receiver.byeReceived);
    EXPECT_EQ(receiver.units.size(), 1u);
}

// A server may send its RTCP BYE before the answer to TEARDOWN: the answer is still waited for.
TEST(RtspScriptedTest, TeardownAnswerAfterAByeIsStillTaken) {
    const auto play = H264Server([] { return ScriptedResponder::Interleaved(0, Rtp(1, 0, true, "\x65\x88\x84")); });
    std::thread later;
    ScriptedResponder server([&](const ScriptedResponder::Request& request, ScriptedResponder& responder) -> std::string {
        if (request.method != "TEARDOWN") return play(request, responder);
        // The BYE goes now; the answer follows in a write of its own, after the client has
        // handled the BYE.
        responder.Push(ScriptedResponder::Interleaved(1, Bye()));
        const std::string answer = ScriptedResponder::Answer(request, 200, "OK", "Session: 4711\r\n");
        // A separate thread lets the script return at once while the answer waits 300 ms. The
        // answer is captured by value because the local string is gone by then; the responder is
        // captured by reference and must outlive the thread.
        later = std::thread([&responder, answer] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            responder.Push(answer);
        });
        return "";
    });
    StreamReceiver receiver;
    // An expectation rather than an assertion, because an early return would skip the join below,
    // and destroying a thread that is still joinable terminates the process.
    EXPECT_TRUE(receiver.Run(Options(server.Port(), 1))) << receiver.failure;
    // Joined before the server is destroyed, since the thread still uses the responder. It is
    // joinable only if a TEARDOWN arrived.
    if (later.joinable()) later.join();
    EXPECT_EQ(receiver.teardownResult, 0);
    EXPECT_TRUE(receiver.byeReceived);
}

TEST(RtspScriptedTest, UnitLargerThanTheBufferIsTruncatedAndTheNextOneFits) {
    // A 70000-byte IDR slice in FU-A fragments of 1400 bytes, then a small slice.
    const size_t nalSize = 70000;
    std::string nal(nalSize, '\x5A');
    nal[0] = '\x65';
    ScriptedResponder server(H264Server([&nal] {
        std::string out;
        uint16_t seq = 1;
        // Starts at 1 because FU-A does not carry the NAL header byte as such. The remaining 69999
        // bytes make 50 packets, 49 of 1400 bytes and a last one of 1399, with sequence numbers 1
        // to 50; the small slice gets 51.
        for (size_t offset = 1; offset < nal.size(); offset += 1400) {
            size_t chunk = std::min<size_t>(1400, nal.size() - offset);
            // The low bits hold NAL type 5, with 0x80 marking the first fragment and 0x40 the
            // last: 0x85, then 0x05, and finally 0x45. The receiver rebuilds the header from the
            // top bits of 0x7C and this type: 0x60 | 0x05 = 0x65, the byte that nal starts with.
            uint8_t header = 0x05 | (offset == 1 ? 0x80 : 0) | (offset + chunk == nal.size() ? 0x40 : 0);
            std::string payload = {char(0x7C), char(header)};
            payload += nal.substr(offset, chunk);
            out += ScriptedResponder::Interleaved(0, Rtp(seq++, 3000, offset + chunk == nal.size(), payload));
        }
        out += ScriptedResponder::Interleaved(0, Rtp(seq++, 6000, true, "\x41\x9A\x02"));
        return out;
    }));
    StreamReceiver receiver;
    StreamReceiver::Options options = Options(server.Port(), 2);
    options.bufferSize = 65536;  // 3 bytes of it are kept for the start code
    ASSERT_TRUE(receiver.Run(options)) << receiver.failure;
    EXPECT_EQ(receiver.units[0].data.size(), 65536u);
    // Start code and NAL together need 3 + 70000 = 70003 bytes. The buffer takes 65536, which
    // leaves 4467 cut off; 65533 bytes of the NAL itself are kept.
    EXPECT_EQ(receiver.units[0].truncated, 4467u);
    EXPECT_EQ(std::string(receiver.units[0].data.begin() + 3, receiver.units[0].data.end()), nal.substr(0, 65533));
    EXPECT_EQ(receiver.units[1].truncated, 0u);
    // The length 6 is given because the expected bytes begin with zeros, at which a plain C string
    // would end.
    EXPECT_EQ(std::string(receiver.units[1].data.begin(), receiver.units[1].data.end()), std::string("\0\0\1\x41\x9A\x02", 6));
}

TEST(RtspScriptedTest, PresentationTimesAreZeroUntilTheFirstSenderReport) {
    // NTP 2023-11-14 22:13:20.5 is 1700000000.5 s of the system clock.
    const uint32_t ntpSeconds = 1700000000u + 2208988800u;
    // The offset 2208988800 is the number of seconds from the NTP epoch of 1900 to the Unix epoch
    // of 1970, and the sum still fits in 32 bits. The fraction 0x80000000 is half of 2^32, so half
    // a second. The report is placed between the second and third units, and its RTP timestamp
    // 10000 stands for that moment.
    ScriptedResponder server(H264Server([ntpSeconds] {
        return ScriptedResponder::Interleaved(0, Rtp(1, 1000, true, "\x41\x01")) +
               ScriptedResponder::Interleaved(0, Rtp(2, 4000, true, "\x41\x02")) +
               ScriptedResponder::Interleaved(1, SenderReport(ntpSeconds, 0x80000000u, 10000)) +
               ScriptedResponder::Interleaved(0, Rtp(3, 100000, true, "\x41\x03")) +
               ScriptedResponder::Interleaved(0, Rtp(4, 5500, true, "\x41\x04"));
    }));
    StreamReceiver receiver;
    ASSERT_TRUE(receiver.Run(Options(server.Port(), 4))) << receiver.failure;
    EXPECT_EQ(receiver.units[0].presentationTime.tv_sec, 0);
    EXPECT_EQ(receiver.units[0].presentationTime.tv_usec, 0);
    EXPECT_EQ(receiver.units[1].presentationTime.tv_sec, 0);
    // 90000 ticks after the report: one second later.
    EXPECT_EQ(receiver.units[2].presentationTime.tv_sec, 1700000001);
    // (100000 - 10000) / 90000 is 1 s, added to the report's half second.
    EXPECT_EQ(receiver.units[2].presentationTime.tv_usec, 500000);
    // 4500 ticks before the report: 50 ms earlier.
    EXPECT_EQ(receiver.units[3].presentationTime.tv_sec, 1700000000);
    // 5500 - 10000 must be taken as the signed value -4500, which gives 0.5 - 0.05 = 0.45 s. Read
    // as unsigned, the same difference would put the unit about 13 hours ahead.
    EXPECT_EQ(receiver.units[3].presentationTime.tv_usec, 450000);
}

// ---- Digest with qop=auth -----------------------------------------------------------------------

namespace {

// Returns one parameter's value without its quotes, or an empty string when the name is absent. An
// unquoted value ends at a comma, a space or the end of the header: from "nc=00000001, qop=auth"
// it takes 00000001 for nc and auth for qop. The first match counts, so "nonce" must stand before
// "cnonce", which contains it.
std::string Param(const std::string& header, const std::string& name) {
    size_t at = header.find(name + "=");
    if (at == std::string::npos) return "";
    at += name.size() + 1;
    if (header[at] == '"') {
        size_t end = header.find('"', at + 1);
        return header.substr(at + 1, end - at - 1);
    }
    size_t end = header.find_first_of(", ", at);
    return header.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Checks an Authorization header as a server that knows the plain password would.
bool DigestIsValid(const std::string& header, const std::string& method, const std::string& password) {
    if (header.compare(0, 7, "Digest ") != 0) return false;
    // Recomputes the RFC 2617 response for qop=auth: the first hash covers user, realm and
    // password, the second the method and URI, and the final one joins both with the nonce, count,
    // client nonce and qop. Everything but the method and password comes from the header under
    // test.
    std::string ha1 = MD5::hex(Param(header, "username") + ":" + Param(header, "realm") + ":" + password);
    std::string ha2 = MD5::hex(method + ":" + Param(header, "uri"));
    std::string expected = MD5::hex(ha1 + ":" + Param(header, "nonce") + ":" + Param(header, "nc") + ":" +
                                    Param(header, "cnonce") + ":" + Param(header, "qop") + ":" + ha2);
    // The opaque value must come back exactly as the challenge gave it, and of the two offered
    // kinds of protection the client must have chosen auth.
    return Param(header, "qop") == "auth" && Param(header, "opaque") == "0pa9ue" && Param(header, "response") == expected;
}

struct DigestCase {
    const char* name;
    // Used only when passwordIsMD5 is false; otherwise the test puts the computed hash in its
    // place.
    const char* password;
    bool passwordIsMD5;
    int expected;
};

}  // namespace

class RtspDigestQopTest : public testing::TestWithParam<DigestCase> {};

TEST_P(RtspDigestQopTest, OptionsAuthenticates) {
    const DigestCase& c = GetParam();
    ScriptedResponder server([](const ScriptedResponder::Request& request, ScriptedResponder&) {
        std::string authorization = request.Header("authorization");
        if (!authorization.empty() && DigestIsValid(authorization, request.method, "Circle Of Life"))
            return ScriptedResponder::Answer(request, 200, "OK", "Public: OPTIONS, DESCRIBE\r\n");
        // Basic is offered first and Digest second, so a client that simply took the first
        // challenge would fail: this server accepts nothing but a valid Digest. A wrong password
        // gets the same challenge again.
        return ScriptedResponder::Answer(request, 401, "Unauthorized",
                                         "WWW-Authenticate: Basic realm=\"cams\"\r\n"
                                         "WWW-Authenticate: Digest realm=\"cams\", nonce=\"dcd98b7102dd2f0e\", "
                                         "qop=\"auth,auth-int\", opaque=\"0pa9ue\"\r\n");
    });
    LogCapture log;
    StreamReceiver receiver;
    StreamReceiver::Options options = Options(server.Port(), 1, 3000);
    options.user = "Mufasa";
    options.password = c.password;
    options.passwordIsMD5 = c.passwordIsMD5;
    // The hash form is the MD5 of user, realm and password, the same first hash that the server
    // check computes. It therefore works only for the realm named in the challenge.
    if (c.passwordIsMD5) options.password = MD5::hex("Mufasa:cams:Circle Of Life");
    // The return value is left unchecked because this server has no stream to offer; only the
    // authentication of OPTIONS matters here.
    receiver.Run(options);
    EXPECT_EQ(receiver.optionsResult, c.expected);
    std::vector<ScriptedResponder::Request> requests = server.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("authorization"), "");
    EXPECT_EQ(requests[1].method, "OPTIONS");  // one retry with the challenge, never a loop
    if (c.expected == 401) {
        // After the second 401 the client must give up. On success it goes on to further requests,
        // so the exact count is checked only for the wrong password.
        EXPECT_EQ(requests.size(), 2u);
    }
    for (const std::wstring& line : log.Lines()) {
        // No log line, of any category, may show the password or the Authorization header's
        // response field. The search for "Circle" covers the right and the wrong password alike.
        EXPECT_EQ(line.find(L"Circle"), std::wstring::npos);
        EXPECT_EQ(line.find(L"response"), std::wstring::npos);
    }
}

// A server that asks for Basic gets the password, never the digest hash that stands for it.
TEST(RtspBasicTest, TheHashIsNeverSentWithBasic) {
    const struct {
        const char* name;
        bool passwordIsMD5;
        int expected;
        size_t requests;
    } cases[] = {{"password", false, 0, 2}, {"hash", true, -EACCES, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string basic = "Basic TXVmYXNhOkNpcmNsZSBPZiBMaWZl";  // Mufasa:Circle Of Life
        ScriptedResponder server([&](const ScriptedResponder::Request& request, ScriptedResponder&) {
            if (request.Header("authorization") == basic)
                return ScriptedResponder::Answer(request, 200, "OK", "Public: OPTIONS, DESCRIBE\r\n");
            return ScriptedResponder::Answer(request, 401, "Unauthorized", "WWW-Authenticate: Basic realm=\"cams\"\r\n");
        });
        LogCapture log;
        StreamReceiver receiver;
        StreamReceiver::Options options = Options(server.Port(), 1, 3000);
        options.user = "Mufasa";
        options.passwordIsMD5 = c.passwordIsMD5;
        options.password = c.passwordIsMD5 ? MD5::hex("Mufasa:cams:Circle Of Life") : "Circle Of Life";
        receiver.Run(options);
        EXPECT_EQ(c.expected, receiver.optionsResult);
        const std::vector<ScriptedResponder::Request> requests = server.Requests();
        // Only a minimum for the password case, as the client goes on after OPTIONS succeeds; the
        // hash case is held to exactly one request below.
        ASSERT_GE(requests.size(), c.requests);
        EXPECT_EQ("", requests[0].Header("authorization"));
        if (c.passwordIsMD5) {
            EXPECT_EQ(1u, requests.size());
        } else {
            EXPECT_EQ(basic, requests[1].Header("authorization"));
        }
        // Compares two truth values, so the log line is required with the hash and forbidden with
        // the password.
        EXPECT_EQ(c.passwordIsMD5, log.Contains(L"RTSP - The server at '" + ZRN_Utf8ToWide(options.url) +
                                                L"' asks for Basic authentication for OPTIONS"));
    }
}

// The plain password and its hash must satisfy the same server check. The wrong one differs from
// the right one only in the case of a letter, which is enough to change the hash and give 401.
INSTANTIATE_TEST_SUITE_P(Passwords, RtspDigestQopTest,
                         testing::Values(DigestCase{"plain", "Circle Of Life", false, 0},
                                         DigestCase{"hash", "", true, 0},
                                         DigestCase{"wrong", "Circle of life", false, 401}),
                         [](const testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.name); });
