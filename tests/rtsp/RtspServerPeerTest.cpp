// Streams of the GStreamer RTSP server on loopback, received over UDP and TCP and decoded by FFmpeg.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include "FrameDecoder.h"
#include "LogCapture.h"
#include "PipedPeerProcess.h"
#include "StreamReceiver.h"
#include "core/TextUtf.h"
#include "platform/rtsp/MD5.h"

namespace {

std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrn-rtsp-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? made : "";
}

// An MPEG-4 part 2 file of 10 seconds at 60 frames per second.
bool MakeMpeg4File(const std::string& path) {
    std::string command = "timeout 60 ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=320x240:rate=60 -t 10 "
                          "-c:v mpeg4 -pix_fmt yuv420p -y '" + path + "'";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

struct StreamCase {
    const char* mount;
    bool tcp;
    const char* codec;
};

std::string CaseName(const testing::TestParamInfo<StreamCase>& info) {
    return std::string(info.param.mount + 1) + (info.param.tcp ? "_tcp" : "_udp");
}

}  // namespace

class RtspServerPeer : public testing::TestWithParam<StreamCase> {
protected:
    static void SetUpTestSuite() {
        s_dir = MakeTempDir();
        ASSERT_FALSE(s_dir.empty());
        ASSERT_TRUE(MakeMpeg4File(s_dir + "/test.mp4"));
        s_server = new PipedPeerProcess();
        s_port = s_server->StartRtspServer({"--mp4v", s_dir + "/test.mp4"}, 150);
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        std::filesystem::remove_all(s_dir);
    }
    std::string Url(const char* mount) const { return "rtsp://127.0.0.1:" + std::to_string(s_port) + mount; }

    static PipedPeerProcess* s_server;
    static int s_port;
    static std::string s_dir;
};

PipedPeerProcess* RtspServerPeer::s_server = nullptr;
int RtspServerPeer::s_port = 0;
std::string RtspServerPeer::s_dir;

TEST_P(RtspServerPeer, EveryUnitDecodes) {
    ASSERT_NE(s_port, 0) << "the RTSP server did not start";
    const StreamCase& c = GetParam();
    StreamReceiver receiver;
    StreamReceiver::Options options;
    options.url = Url(c.mount);
    options.tcp = c.tcp;
    options.units = 110;
    ASSERT_TRUE(receiver.Run(options)) << receiver.failure << " after " << receiver.units.size() << " units";
    EXPECT_EQ(receiver.codec, c.codec);
    EXPECT_EQ(receiver.playResult, 0);
    EXPECT_EQ(receiver.teardownResult, 0);

    FrameDecoder decoder(receiver.codec, receiver.extradata);
    ASSERT_TRUE(decoder.IsOpen());
    for (const StreamReceiver::Unit& unit : receiver.units) {
        EXPECT_EQ(unit.truncated, 0u);
        EXPECT_TRUE(decoder.Decode(unit.data.data(), unit.data.size()));
    }
    EXPECT_EQ(decoder.Errors(), 0u);
    EXPECT_GE(decoder.Pictures(), 100u);
    EXPECT_EQ(decoder.Width(), 320);
    EXPECT_EQ(decoder.Height(), 240);
    // Loopback loses nothing.
    EXPECT_GT(receiver.packetsReceived, 50u);
    EXPECT_EQ(receiver.packetsReceived, receiver.packetsExpected);
}

INSTANTIATE_TEST_SUITE_P(Streams, RtspServerPeer,
                         testing::Values(StreamCase{"/h264", false, "H264"}, StreamCase{"/h264", true, "H264"},
                                         StreamCase{"/jpeg", false, "JPEG"}, StreamCase{"/jpeg", true, "JPEG"},
                                         StreamCase{"/jpegq50", false, "JPEG"},
                                         StreamCase{"/mp4v", false, "MP4V-ES"}, StreamCase{"/mp4v", true, "MP4V-ES"}),
                         CaseName);

// ---- authentication ---------------------------------------------------------------------------

namespace {

struct AuthCase {
    const char* name;
    const char* method;     // "basic" or "digest"
    const char* user;
    const char* password;   // as given to the client
    bool passwordIsMD5;
    int expectedDescribe;   // 0 or 401
};

}  // namespace

class RtspAuthPeer : public testing::TestWithParam<AuthCase> {
protected:
    static void SetUpTestSuite() {
        // Digest users have the plain password; the client of the hashed case gives the HA1 of it.
        // The user "hashed" knows the hash as its password: a client that sent the hash with Basic
        // would get in.
        s_basic = new PipedPeerProcess();
        s_basicPort = s_basic->StartRtspServer(
            {"--auth", "basic", "--user", "viewer:s3cret-Pass", "--user", "hashed:" + MD5::hex("hashed:ZOV:s3cret-Pass")}, 150);
        s_digest = new PipedPeerProcess();
        s_digestPort = s_digest->StartRtspServer({"--auth", "digest", "--user", "viewer:s3cret-Pass"}, 150);
    }
    static void TearDownTestSuite() {
        delete s_basic;
        delete s_digest;
        s_basic = s_digest = nullptr;
    }
    static PipedPeerProcess* s_basic;
    static PipedPeerProcess* s_digest;
    static int s_basicPort;
    static int s_digestPort;
};

PipedPeerProcess* RtspAuthPeer::s_basic = nullptr;
PipedPeerProcess* RtspAuthPeer::s_digest = nullptr;
int RtspAuthPeer::s_basicPort = 0;
int RtspAuthPeer::s_digestPort = 0;

TEST_P(RtspAuthPeer, DescribeAnswersAndNoSecretIsLogged) {
    const AuthCase& c = GetParam();
    int port = std::string(c.method) == "basic" ? s_basicPort : s_digestPort;
    ASSERT_NE(port, 0) << "the RTSP server did not start";
    LogCapture log;
    StreamReceiver receiver;
    StreamReceiver::Options options;
    options.url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264";
    options.user = c.user;
    options.password = c.password;
    if (c.passwordIsMD5 && options.password.empty()) options.password = MD5::hex(std::string(c.user) + ":ZOV:s3cret-Pass");
    options.passwordIsMD5 = c.passwordIsMD5;
    options.units = 10;
    bool received = receiver.Run(options);
    EXPECT_EQ(receiver.describeResult, c.expectedDescribe);
    if (c.expectedDescribe == -EACCES) {
        EXPECT_TRUE(log.Contains(L"RTSP - The server at '" + ZRN_Utf8ToWide(options.url) +
                                 L"' asks for Basic authentication for DESCRIBE"));
    }
    EXPECT_EQ(received, c.expectedDescribe == 0) << receiver.failure;

    const std::wstring password(options.password.begin(), options.password.end());
    const std::string plainHash = MD5::hex(std::string(c.user) + ":ZOV:s3cret-Pass");
    const std::wstring hash(plainHash.begin(), plainHash.end());
    for (const std::wstring& line : log.Lines()) {
        EXPECT_EQ(line.find(password), std::wstring::npos);
        EXPECT_EQ(line.find(L"s3cret"), std::wstring::npos);
        EXPECT_EQ(line.find(hash), std::wstring::npos);
        EXPECT_EQ(line.find(L"response="), std::wstring::npos);
        EXPECT_EQ(line.find(L"Authorization"), std::wstring::npos);
    }
    for (const std::string& text : receiver.resultStrings) {
        EXPECT_EQ(text.find(options.password), std::string::npos);
        EXPECT_EQ(text.find("s3cret"), std::string::npos);
        EXPECT_EQ(text.find("response="), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, RtspAuthPeer,
    testing::Values(AuthCase{"basic_plain", "basic", "viewer", "s3cret-Pass", false, 0},
                    // The hash is never sent with Basic: the client refuses, and nothing reaches the server.
                    AuthCase{"basic_hash", "basic", "hashed", "", true, -EACCES},
                    AuthCase{"basic_wrong", "basic", "viewer", "wrong-Pass", false, 401},
                    AuthCase{"digest_plain", "digest", "viewer", "s3cret-Pass", false, 0},
                    AuthCase{"digest_hash", "digest", "viewer", "", true, 0},
                    AuthCase{"digest_wrong", "digest", "viewer", "wrong-Pass", false, 401},
                    AuthCase{"digest_wrong_hash", "digest", "viewer", "0123456789abcdef0123456789abcdef", true, 401}),
    [](const testing::TestParamInfo<AuthCase>& info) { return std::string(info.param.name); });
