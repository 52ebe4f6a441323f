// The RTSP source against the GStreamer RTSP server on loopback, through decoder and output to a
// scene; and against a scripted peer for answers the server never gives.
#include <gtest/gtest.h>
#include <ostream>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "VideoTestSupport.h"
#include "core/Base64.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/rtsp/MD5.h"
#include "rtsp/PipedPeerProcess.h"
#include "rtsp/ScriptedResponder.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "support/OtherAddressListener.h"
#include "support/TempFolder.h"
#include "video/VideoDecoder.h"
#include "video/VideoDeviceMemory.h"
#include "video/VideoOutput.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceFile.h"
#include "video/VideoSourceRTSP.h"
#include "video/VideoStateCallback.h"
extern "C" {
#include <libavutil/md5.h>
}

namespace {

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Lines that are exactly the text.
size_t Lines(LogCapture& log, const std::wstring& text) {
    size_t n = 0;
    for (const auto& t : log.Texts())
        if (t == text) ++n;
    return n;
}

// A capture scene that also keeps every status text it was asked to show.
class StatusScene : public CaptureScene {
public:
    ZRN_Status ShowStatusText(ZRN_VideoComponent* component, const std::wstring& text, const ZRN_Color& color,
                              uint32_t ms, bool initialise) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_texts.push_back(text);
        }
        return CaptureScene::ShowStatusText(component, text, color, ms, initialise);
    }
    bool Shown(const std::wstring& part) {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (const auto& t : m_texts)
            if (t.find(part) != std::wstring::npos) return true;
        return false;
    }
    std::vector<std::wstring> Texts() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::wstring> m_texts;
};

class Reports : public ZRN_VideoStateCallback {
public:
    void OnVideoState(uintptr_t, ZRN_VideoComponent*, int32_t v) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        (v == 1 ? playing : failed)++;
    }
    void OnData(uintptr_t, ZRN_VideoComponent*, int32_t) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++samples;
    }
    void OnError(uintptr_t, ZRN_VideoComponent*, int32_t v) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        errors.push_back(v);
        errorTicks.push_back(ZRN_Clock::GetTickCount());
    }
    int Playing() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return playing;
    }
    int Failed() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return failed;
    }
    std::vector<int32_t> Errors() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return errors;
    }
    // The clock's tick at each error.
    std::vector<uint32_t> ErrorTicks() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return errorTicks;
    }

private:
    std::mutex m_mutex;
    int playing = 0, failed = 0, samples = 0;
    std::vector<int32_t> errors;
    std::vector<uint32_t> errorTicks;
};

// Source, decoder and output of one camera's video, as the controller builds them.
struct RtspPath {
    ZRN_VideoDeviceMemory device{640, 480, 640, 480};
    StatusScene scene;
    Reports reports;
    std::unique_ptr<ZRN_VideoPipeline> pipeline;
    ZRN_VideoSourceRTSP* source = new ZRN_VideoSourceRTSP(9);

    explicit RtspPath(ZRN_VideoOutput* output = new ZRN_VideoOutput(9)) {
        scene.SetDevice(&device);
        pipeline = std::make_unique<ZRN_VideoPipeline>(9, &device, &scene);
        pipeline->SetDevice(&device, true);
        auto* decoder = new ZRN_VideoDecoder(9);
        pipeline->AddComponent(source);
        pipeline->AddComponent(decoder);
        pipeline->AddComponent(output);
        pipeline->Connect(source, decoder);
        pipeline->Connect(decoder, output);
        pipeline->SetCallback(&reports);
    }
    ~RtspPath() { Stop(); }
    void Start(const std::string& url, const char* user, const char* password, bool tcp, int timeoutSeconds) {
        ASSERT_EQ(source->Connect(url.c_str(), user, password, 0, timeoutSeconds, tcp), ZRN_STATUS_OK);
        ASSERT_EQ(pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
    }
    void Stop() {
        if (pipeline) pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    }
    bool WaitForPictures(size_t count, int ms) {
        return WaitUntil([&] { return scene.PictureCount() >= count; }, ms);
    }
};

// Pictures of the test pattern: the right size, and not one flat colour.
void ExpectMovingPictures(const std::vector<CapturedPicture>& pictures) {
    ASSERT_GE(pictures.size(), 5u);
    for (const auto& p : pictures) {
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 240);
        EXPECT_EQ(p.pixelType, ZRN_PF_YUV420P);
    }
    const auto& last = pictures.back();
    uint8_t lo = 255, hi = 0;
    for (size_t i = 0; i < size_t(last.width) * last.height; ++i) {
        lo = std::min(lo, last.pixels[i]);
        hi = std::max(hi, last.pixels[i]);
    }
    EXPECT_GT(hi - lo, 100);
    EXPECT_NE(pictures.front().pixels, pictures.back().pixels);
}

class RtspServer {
public:
    static RtspServer& Get() {
        static RtspServer server;
        return server;
    }
    int Port() const { return m_port; }
    std::string Url(const char* mount) const { return "rtsp://127.0.0.1:" + std::to_string(m_port) + mount; }

private:
    RtspServer() {
        const std::string file = m_folder.Path() + "/test.mp4";
        RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t",
                 "60", "-c:v", "mpeg4", "-pix_fmt", "yuv420p", "-q:v", "5", file},
                120);
        m_port = m_process.StartRtspServer({"--mp4v", file, "--fps", "25"}, 280);
    }
    TempFolder m_folder;
    PipedPeerProcess m_process;
    int m_port = 0;
};

struct StreamCase {
    const char* mount;
    bool tcp;
    const wchar_t* codec;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.mount; }

class RtspSourcePeer : public ::testing::TestWithParam<StreamCase> {};

TEST_P(RtspSourcePeer, PlaysDecodesAndTearsDown) {
    const StreamCase& c = GetParam();
    ASSERT_NE(RtspServer::Get().Port(), 0);
    LogCapture log;
    RtspPath path;
    path.Start(RtspServer::Get().Url(c.mount), nullptr, nullptr, c.tcp, 5);
    ASSERT_TRUE(WaitUntil([&] { return path.reports.Playing() == 1; }, 20000));
    EXPECT_EQ(path.source->GetState(), ZRN_VideoComponent::ZRN_STATE_PAUSED);
    ASSERT_TRUE(path.WaitForPictures(8, 20000));
    EXPECT_TRUE(path.scene.Shown(L"Live Video Starting ..."));
    EXPECT_TRUE(path.scene.Shown(std::wstring(c.codec) + L" 320x240"));
    EXPECT_EQ(log.Count(L"RTSP - Connected to video stream at URL '" + ZRN_Utf8ToWide(RtspServer::Get().Url(c.mount)) + L"'"), 1u);
    EXPECT_GT(path.source->GetSamplesDelivered(), 0u);
    path.Stop();
    ExpectMovingPictures(path.scene.Pictures());
    // TEARDOWN went out and was answered within its bound.
    EXPECT_EQ(Lines(log, L"RTSP - Sending TEARDOWN"), 1u);
    EXPECT_EQ(log.Count(L"RTSP - TEARDOWN Success"), 1u);
    EXPECT_EQ(log.Count(L"Timeout waiting for response to TEARDOWN"), 0u);
    EXPECT_TRUE(path.scene.Shown(L"Live Video Stopped"));
    EXPECT_EQ(path.reports.Failed(), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, RtspSourcePeer,
                         ::testing::Values(StreamCase{"/h264", false, L"H.264"}, StreamCase{"/h264", true, L"H.264"},
                                           StreamCase{"/jpeg", false, L"MJPEG"}, StreamCase{"/jpeg", true, L"MJPEG"},
                                           StreamCase{"/mp4v", false, L"MPEG-4"}, StreamCase{"/mp4v", true, L"MPEG-4"}),
                         [](const auto& info) { return std::string(info.param.mount + 1) + (info.param.tcp ? "_tcp" : "_udp"); });

// No log line and no status text carries a secret.
void ExpectNoSecret(LogCapture& log, StatusScene& scene, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        const std::wstring wide = ZRN_Utf8ToWide(secret);
        EXPECT_EQ(log.Count(wide), 0u) << secret;
        for (const auto& t : scene.Texts()) EXPECT_EQ(t.find(wide), std::wstring::npos) << secret;
    }
}

// The password that the source is given is the stored digest hash of the camera's user: it answers
// Digest and never goes out with Basic, where it would travel in the clear. A password in the URL
// is the password itself, for either scheme.
TEST(RtspSourceAuthPeer, TheStoredHashAnswersDigestAndIsNeverSentWithBasic) {
    const struct {
        const char* scheme;
        bool urlCredentials;
        bool plays;
    } cases[] = {{"digest", false, true}, {"basic", false, false}, {"basic", true, true}, {"digest", true, true}};
    const std::string user = "viewer", password = "s3cret-Pw";
    const std::string ha1 = MD5::hex(user + ":ZOV:" + password);
    std::string basic, basicHash;
    Base64EncodeBytes((user + ":" + password).data(), user.size() + 1 + password.size(), basic);
    Base64EncodeBytes((user + ":" + ha1).data(), user.size() + 1 + ha1.size(), basicHash);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + (c.urlCredentials ? " with the URL's password" : " with the hash"));
        PipedPeerProcess server;
        const int port = server.StartRtspServer({"--auth", c.scheme, "--user", user + ":" + password}, 60);
        ASSERT_NE(port, 0);
        LogCapture log;
        RtspPath path;
        if (c.urlCredentials)
            path.Start("rtsp://" + user + ":" + password + "@127.0.0.1:" + std::to_string(port) + "/h264", nullptr, nullptr,
                       false, 5);
        else
            path.Start("rtsp://127.0.0.1:" + std::to_string(port) + "/h264", user.c_str(), ha1.c_str(), false, 5);
        if (c.plays) {
            EXPECT_TRUE(path.WaitForPictures(3, 20000));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !path.reports.Errors().empty(); }, 20000));
            EXPECT_EQ(ZRN_STATUS_AUTHENTICATION_FAILED, path.reports.Errors()[0]);
            EXPECT_TRUE(path.scene.Shown(L"RTSP Basic authentication refused: the password's hash is not sent in the clear"));
            EXPECT_EQ(1u, log.Count(L"RTSP - The server at 'rtsp://127.0.0.1:" + std::to_wstring(port) +
                                    L"/h264' asks for Basic authentication for DESCRIBE; the password is known only as "
                                    L"its digest hash, which is not sent in the clear"));
            EXPECT_EQ(0u, path.source->GetSamplesDelivered());
        }
        EXPECT_EQ(path.source->GetUrl(), "rtsp://127.0.0.1:" + std::to_string(port) + "/h264");
        path.Stop();
        ExpectNoSecret(log, path.scene, {password, ha1, basic, basicHash});
    }
}

// A refused login is told at Error level with the user and never the password; the source tries
// again only after a minute, keeping its error meanwhile (a camera may lock the account after a few
// refusals), or at once when it is started anew (Play All on a playing wall). A server that asks for
// a login the URL does not give is told and paced the same way.
struct RefusedLoginCase {
    const char* name;
    const char* userInfo;  // in the URL
    const char* told;      // the Error line after the server's URL
};

void PrintTo(const RefusedLoginCase& c, std::ostream* os) { *os << c.name; }

class RtspSourceLoginPeer : public ::testing::TestWithParam<RefusedLoginCase> {};

TEST_P(RtspSourceLoginPeer, RefusedLoginIsTriedAgainAfterAMinuteOrAtANewStart) {
    const RefusedLoginCase& c = GetParam();
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--auth", "digest", "--user", "viewer:right"}, 120);
    ASSERT_NE(port, 0);
    struct ClockBack {
        ~ClockBack() { ZRN_Clock::Reset(); }
    } clockBack;
    LogCapture log;
    RtspPath path;
    const std::string where = "127.0.0.1:" + std::to_string(port) + "/h264";
    path.Start("rtsp://" + std::string(c.userInfo) + where, nullptr, nullptr, false, 60);
    const auto refusals = [&](size_t count) {
        return WaitUntil([&] { return path.reports.Errors().size() >= count; }, 30000);
    };
    // Left alone, it tries once a minute (here a minute passes in three seconds), its error shown
    // all the while.
    ZRN_Clock::SetScale(20);
    ASSERT_TRUE(refusals(1));
    bool errorKept = true;
    ASSERT_TRUE(WaitUntil(
        [&] {
            errorKept = errorKept && path.source->GetLastError() == ZRN_STATUS_AUTHENTICATION_FAILED;
            return path.reports.Errors().size() >= 2;
        },
        30000));
    EXPECT_TRUE(errorKept);
    EXPECT_GE(path.reports.ErrorTicks()[1] - path.reports.ErrorTicks()[0], 60000u);
    // Meanwhile the source counts as stopped: started again, it tries at once.
    ZRN_Clock::SetScale(1);
    ASSERT_TRUE(WaitUntil([&] { return path.source->GetState() == ZRN_VideoComponent::ZRN_STATE_STOPPED; }, 20000));
    const uint32_t started = ZRN_Clock::GetTickCount();
    ASSERT_EQ(path.pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
    ASSERT_TRUE(refusals(3));
    EXPECT_LT(path.reports.ErrorTicks()[2] - started, 60000u);
    path.Stop();
    for (int32_t e : path.reports.Errors()) EXPECT_EQ(e, ZRN_STATUS_AUTHENTICATION_FAILED);
    EXPECT_TRUE(path.scene.Shown(L"RTSP Error during DESCRIBE (401)"));
    const std::wstring refused = L"RTSP - The server at 'rtsp://" + ZRN_Utf8ToWide(where) + L"' " + ZRN_Utf8ToWide(c.told) +
                                 L" (DESCRIBE answered 401); trying again in a minute";
    size_t told = 0;
    for (const auto& t : log.Texts(ZRN_LOG_ERROR)) told += t == refused;
    EXPECT_EQ(told, path.reports.Errors().size());
    ExpectNoSecret(log, path.scene, {"Wr0ng-pw"});
}

INSTANTIATE_TEST_SUITE_P(Logins, RtspSourceLoginPeer,
                         ::testing::Values(RefusedLoginCase{"wrong_password", "viewer:Wr0ng-pw@",
                                                            "refused the login of user 'viewer'"},
                                           RefusedLoginCase{"none_given", "", "asks for a login, and none was given"}),
                         [](const auto& info) { return std::string(info.param.name); });

// User information as users type it, with reserved characters unescaped or %-escaped, logs in with
// Basic and Digest alike, and neither its password nor any part of it reaches the URL the source
// keeps, a log line or a status text.
TEST(RtspSourceCredentialsPeer, UserInformationWithReservedCharactersLogsInAndIsNeverShown) {
    const struct {
        const char* userInfo;  // in the URL
        std::vector<std::string> secrets;
    } cases[] = {
        {"viewer:pa/ss@", {"pa/ss", "ss@"}},
        {"admin:Se?cret@", {"Se?cret", "cret"}},
        {"admin2:Se#cret@", {"Se#cret", "cret"}},
        {"alice:a%3Ab%40c%25d@", {"a%3Ab", "c%25d", "a:b@c", "b@c%d"}},
        {"alice:a:b@c%d@", {"a:b@c", "b@c%d"}},
        {"b%40b%25:Pw-7k@", {"Pw-7k"}},
    };
    for (const char* scheme : {"basic", "digest"}) {
        PipedPeerProcess server;
        const int port = server.StartRtspServer({"--auth", scheme, "--user", "viewer:pa/ss", "--user", "admin:Se?cret", "--user",
                                                 "admin2:Se#cret", "--user", "alice:a:b@c%d", "--user", "b@b%:Pw-7k"},
                                                120);
        ASSERT_NE(port, 0);
        const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(scheme) + " " + c.userInfo);
            LogCapture log;
            RtspPath path;
            path.Start("rtsp://" + std::string(c.userInfo) + url.substr(7), nullptr, nullptr, false, 5);
            EXPECT_TRUE(WaitUntil([&] { return path.reports.Playing() == 1 || !path.reports.Errors().empty(); }, 20000));
            EXPECT_EQ(path.reports.Playing(), 1);
            EXPECT_EQ(path.source->GetUrl(), url);
            path.Stop();
            EXPECT_EQ(log.Count(L"RTSP - Connected to video stream at URL '" + ZRN_Utf8ToWide(url) + L"'"), 1u);
            EXPECT_EQ(log.Count(L"refused the login"), 0u);
            ExpectNoSecret(log, path.scene, c.secrets);
        }
    }
}

// A wrong password, whatever it holds of '/', '?', '#', '@', ':' and '%' and wherever, with a user
// name that may hold them too, is refused by the server, and no part of it reaches the URL the
// source keeps, a log line or a status text.
TEST(RtspSourceCredentialsPeer, NoPartOfAPasswordReachesTheLogWhateverItHolds) {
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--auth", "digest", "--user", "viewer:right"}, 120);
    ASSERT_NE(port, 0);
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264";
    // Every password holds both halves; neither may be shown.
    const std::string head = "Kq7", tail = "Vx3";
    std::vector<std::pair<std::string, std::string>> logins;  // user, password as typed
    for (const char c : std::string("/?#@:%")) {
        logins.push_back({"viewer", head + c + tail});
        logins.push_back({"viewer", std::string(1, c) + head + tail});
        logins.push_back({"viewer", head + tail + c});
    }
    // A user name that holds a '/', '?' or '#' ends the authority there, as RFC 3986 reads it: it
    // is typed escaped, as is a password whose text before its '/' reads as a port. A password that
    // begins with a '/', '?' or '#' as it is reads as much as a host with an empty port: the URL is
    // refused with that reason, and goes nowhere.
    for (const char c : std::string("@:%")) logins.push_back({std::string("a") + c + "b", head + c + tail});
    for (const char* c : {"/", "?", "#"}) {
        const std::string escaped = std::string(*c == '/' ? "%2F" : *c == '?' ? "%3F" : "%23");
        logins.push_back({"a" + escaped + "b", head + c + tail});
    }
    for (const char* password : {"12%2FKq7Vx3", "/?#@:%Kq7Vx3", "Kq7%2FVx3%", "%4Kq7/Vx3", "Kq7@Vx3@", "Kq7:Vx3"})
        logins.push_back({"viewer", password});
    for (const auto& [user, password] : logins) {
        SCOPED_TRACE(user + ":" + password);
        LogCapture log;
        RtspPath path;
        const std::string typed = "rtsp://" + user + ":" + password + "@" + url.substr(7);
        if (std::string("/?#").find(password[0]) != std::string::npos) {
            EXPECT_EQ(path.source->Connect(typed.c_str(), nullptr, nullptr, 0, 5, false), ZRN_STATUS_INVALID_PARAMETER);
            EXPECT_EQ(log.Count(L"RTSP - Cannot connect to video stream at URL 'rtsp://...@" + ZRN_Utf8ToWide(url.substr(7)) +
                                L"': the ':' before its path may end an empty port or begin a password"),
                      1u);
        } else {
            path.Start(typed, nullptr, nullptr, false, 5);
            EXPECT_TRUE(WaitUntil([&] { return !path.reports.Errors().empty(); }, 20000));
            EXPECT_EQ(path.source->GetUrl(), url);
            path.Stop();
            EXPECT_EQ(path.reports.Playing(), 0);
            EXPECT_EQ(log.Count(L"RTSP - The server at '" + ZRN_Utf8ToWide(url) + L"' refused the login of user"), 1u);
        }
        ExpectNoSecret(log, path.scene, {head, tail});
    }
}

using zrntest::OtherAddressListener;

// An '@' in a stream's path, followed by another host and port too, leaves the host where RFC 3986
// reads it: the source logs in and plays at the server named before the path, with the URL's user
// and password, and a listener at the address in the path gets no connection. The log shows
// nothing before the path's '@'.
TEST(RtspSourceCredentialsPeer, AnAtInThePathNeverMovesTheHostOrTheLogin) {
    OtherAddressListener other;
    ASSERT_FALSE(other.Port().empty()) << strerror(errno);
    for (const char* scheme : {"basic", "digest"}) {
        SCOPED_TRACE(scheme);
        const std::string path = "/live@127.0.0.2:" + other.Port();
        PipedPeerProcess server;
        const int port = server.StartRtspServer({"--auth", scheme, "--user", "viewer:Kq7-Vx3", "--alias", path + "=/h264"}, 120);
        ASSERT_NE(port, 0);
        const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + path;
        LogCapture log;
        RtspPath stream;
        stream.Start("rtsp://viewer:Kq7-Vx3@" + url.substr(7), nullptr, nullptr, false, 5);
        EXPECT_TRUE(WaitUntil(
            [&] { return stream.reports.Playing() == 1 || !stream.reports.Errors().empty() || other.Reached(); }, 20000));
        EXPECT_FALSE(other.Reached()) << "the source connected to the address in the path";
        EXPECT_EQ(stream.reports.Playing(), 1);
        EXPECT_TRUE(stream.WaitForPictures(3, 20000));
        EXPECT_EQ(stream.source->GetUrl(), url);
        stream.Stop();
        EXPECT_FALSE(other.Reached()) << "the source connected to the address in the path";
        EXPECT_EQ(log.Count(L"RTSP - Connected to video stream at URL 'rtsp://...@127.0.0.2:" + ZRN_Utf8ToWide(other.Port()) +
                            L"'"),
                  1u);
        EXPECT_EQ(log.Count(L"127.0.0.1:" + std::to_wstring(port)), 0u);
        ExpectNoSecret(log, stream.scene, {"Kq7", "Vx3"});
    }
}

// An empty port (a ':' with nothing behind it, as a user leaves it who deleted the port) is the
// default port 554 of the host before it, whatever the path holds: a password with every one of
// '/', '?', '#', '@', ':' and '%' logs in there with Basic and Digest, raw where RFC 3986 reads it
// so and %-escaped, and a listener at the address in the path gets no connection, nor any part of a
// password. A URL whose password holds a raw '/' or '#' before such a path cannot be read one way
// only: it is refused, and goes nowhere. It runs inside a network of its own, where the server can
// have the port 554 of a loopback of its own (see RtspSourceDefaultPortPeer below).
class RtspSourceDefaultPortInsideNamespacePeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("ZRN_TEST_IN_NETNS")) GTEST_SKIP() << "runs inside the namespace test";
    }
};

TEST_F(RtspSourceDefaultPortInsideNamespacePeer, AnEmptyPortIsTheDefaultPortWhateverThePathHolds) {
    OtherAddressListener other;
    ASSERT_FALSE(other.Port().empty()) << strerror(errno);
    const std::string path = "/live@127.0.0.2:" + other.Port();
    const std::wstring logged = L"rtsp://...@127.0.0.2:" + ZRN_Utf8ToWide(other.Port());
    // A user without a password is refused by the server; the refused URLs never reach a server.
    enum Outcome { kPlays, kNoPassword, kRefused };
    const struct {
        const char* userInfo;
        Outcome outcome;
    } cases[] = {
        {"viewer:Kq7-Vx3@", kPlays},
        {"mixed:Kq7@:%Vx3@", kPlays},
        {"all:Kq7%2F%3F%23%40%3A%25Vx3@", kPlays},
        {"viewer@", kNoPassword},
        {"slash:Kq7/Vx3@", kRefused},
        {"hash:Kq7#Vx3@", kRefused},
    };
    for (const char* scheme : {"basic", "digest"}) {
        PipedPeerProcess server;
        ASSERT_EQ(server.StartRtspServer({"--port", "554", "--auth", scheme, "--user", "viewer:Kq7-Vx3", "--user",
                                          "mixed:Kq7@:%Vx3", "--user", "all:Kq7/?#@:%Vx3", "--user", "slash:Kq7/Vx3",
                                          "--user", "hash:Kq7#Vx3", "--alias", path + "=/h264"},
                                         120),
                  554);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(scheme) + " " + c.userInfo);
            const std::string url = std::string("rtsp://") + c.userInfo + "127.0.0.1:" + path;
            LogCapture log;
            RtspPath stream;
            if (c.outcome == kRefused) {
                EXPECT_EQ(stream.source->Connect(url.c_str(), nullptr, nullptr, 0, 5, false), ZRN_STATUS_INVALID_PARAMETER);
                EXPECT_EQ(log.Count(L"RTSP - Cannot connect to video stream at URL '" + logged +
                                    L"': its user information cannot be told from its path"),
                          1u);
            } else {
                stream.Start(url, nullptr, nullptr, false, 5);
                EXPECT_TRUE(WaitUntil(
                    [&] { return stream.reports.Playing() == 1 || !stream.reports.Errors().empty() || other.Reached(); },
                    20000));
                EXPECT_FALSE(other.Reached()) << "the source connected to the address in the path";
                EXPECT_EQ(stream.source->GetUrl(), "rtsp://127.0.0.1" + path);
                if (c.outcome == kPlays) {
                    EXPECT_EQ(stream.reports.Playing(), 1);
                    EXPECT_TRUE(stream.WaitForPictures(3, 20000));
                    EXPECT_EQ(log.Count(L"RTSP - Connected to video stream at URL '" + logged + L"'"), 1u);
                } else {
                    EXPECT_EQ(stream.reports.Playing(), 0);
                    EXPECT_EQ(log.Count(L"RTSP - The server at '" + logged + L"' refused the login of user 'viewer'"), 1u);
                }
                stream.Stop();
            }
            EXPECT_FALSE(other.Reached()) << "the source connected to the address in the path";
            ExpectNoSecret(log, stream.scene, {"Kq7", "Vx3"});
        }
    }
}

// Runs the suite above in a network namespace of its own (a user namespace too, so that no root is
// needed) with its loopback up.
TEST(RtspSourceDefaultPortPeer, AnEmptyPortIsTheDefaultPortWhateverThePathHolds) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    CommandOutput out;
    ASSERT_TRUE(out.Run({"unshare", "-rn", "sh", "-c",
                         "ip link set lo up && exec \"$0\" --gtest_filter='RtspSourceDefaultPortInsideNamespacePeer.*'", self},
                        240, {{"ZRN_TEST_IN_NETNS", "1"}}))
        << out.text;
    EXPECT_EQ(out.exitCode, 0) << out.text;
    EXPECT_NE(out.text.find("[  PASSED  ] 1 test."), std::string::npos) << out.text;
}

// Every line of the failure and of the reconnection names the URL (a wall of sixteen cameras tells
// which one failed).
TEST(RtspSourceRefusedPeer, ServerThatIsNotThereIsRetried) {
    LogCapture log;
    RtspPath path;
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(PipedPeerProcess::FreeFixedPort()) + "/h264";
    path.Start("rtsp://viewer:Kq7/Vx3@" + url.substr(7), nullptr, nullptr, false, 5);
    ASSERT_TRUE(WaitUntil([&] { return path.reports.Errors().size() >= 2; }, 20000));
    EXPECT_TRUE(path.scene.Shown(L"RTSP Server not found during OPTIONS (" + std::to_wstring(ECONNREFUSED) + L")"));
    EXPECT_TRUE(path.scene.Shown(L"RTSP Connection failed; reconnecting ..."));
    EXPECT_EQ(path.reports.Failed(), 1);
    EXPECT_GE(log.Count(L"RTSP - OPTIONS Failed: -" + std::to_wstring(ECONNREFUSED)), 2u);
    const std::wstring at = L" at URL '" + ZRN_Utf8ToWide(url) + L"'";
    EXPECT_GE(log.Count(L"RTSP - Connection to the server failed (" + ZRN_Utf8ToWide(strerror(ECONNREFUSED)) + L")" + at),
              2u);
    EXPECT_GE(log.Count(L"RTSP - Reconnecting to video stream" + at), 1u);
    path.Stop();
    for (const auto& line : log.Texts(ZRN_LOG_ERROR))
        EXPECT_NE(line.find(at), std::wstring::npos) << ZRN_WideToUtf8(line);
    ExpectNoSecret(log, path.scene, {"Kq7", "Vx3"});
}

// A stream the server does not have (404), or refuses otherwise, is told at Error level with the URL
// and the server's answer, as a refused login is, each time it is tried again.
TEST(RtspSourceRefusedPeer, AStreamTheServerRefusesIsToldWithTheUrlAndTheAnswer) {
    PipedPeerProcess server;
    const int port = server.StartRtspServer({}, 60);
    ASSERT_NE(port, 0);
    LogCapture log;
    RtspPath path;
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/nosuch";
    path.Start(url, nullptr, nullptr, false, 5);
    const std::wstring refused =
        L"RTSP - The server at '" + ZRN_Utf8ToWide(url) + L"' refused the stream (DESCRIBE answered 404 Not Found)";
    const auto told = [&](const std::wstring& line) {
        size_t count = 0;
        for (const auto& t : log.Texts(ZRN_LOG_ERROR)) count += t == line;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return told(refused) >= 2; }, 20000)) << "the refusal was not told twice";
    EXPECT_GE(log.Count(L"RTSP - Reconnecting to video stream at URL '" + ZRN_Utf8ToWide(url) + L"'"), 1u);
    path.Stop();
    EXPECT_TRUE(path.scene.Shown(L"RTSP Stream not found during DESCRIBE (404)"));
    for (int32_t e : path.reports.Errors()) EXPECT_EQ(e, ZRN_STATUS_VIDEO_NOT_AVAILABLE);
    EXPECT_EQ(path.reports.Playing(), 0);
}

// URLs the client cannot use: Connect answers 200, never "out of memory", with a log line that
// names the URL without its user information and the reason. Started in a pipeline, such a source
// reports the same status as its failure while it runs.
TEST(RtspSourceUnusableUrl, IsRefusedWithItsReasonAndStaysFailedInAPipeline) {
    const struct {
        const char* url;
        const wchar_t* logged;
        const wchar_t* reason;
    } cases[] = {
        {"rtsp://127.0.0.1:0/cvVideo", L"rtsp://127.0.0.1:0/cvVideo", L"the port 0 lies outside 1 to 65535"},
        {"rtsp://127.0.0.1:65536/x", L"rtsp://127.0.0.1:65536/x", L"the port 65536 lies outside 1 to 65535"},
        {"rtsp://viewer:secret@127.0.0.1:215540/blue", L"rtsp://...@127.0.0.1:215540/blue",
         L"the port 215540 lies outside 1 to 65535"},
        {"rtsp://viewer:se/cret@127.0.0.1:21554o/blue", L"rtsp://...@127.0.0.1:21554o/blue", L"the port '21554o' is not a number"},
        {"rtsp://viewer:se?cret@:554/blue", L"rtsp://...@:554/blue", L"it names no host"},
        {"rtsp://[::1]:8554/x", L"rtsp://[::1]:8554/x", L"its host [::1] is an IPv6 address, and the client speaks IPv4 only"},
        {"rtsp://viewer:se#cret@[::1]/x", L"rtsp://[::1]/x", L"its host [::1] is an IPv6 address, and the client speaks IPv4 only"},
        {"rtsp://127.0.0.1:00000000000000000000099999/x", L"rtsp://127.0.0.1:00000000000000000000099999/x",
         L"the port 00000000000000000000099999 lies outside 1 to 65535"},
        {"rtsp://127.0.0.1:8o54/x", L"rtsp://127.0.0.1:8o54/x", L"the port '8o54' is not a number"},
        {"rtsp:///cvVideo", L"rtsp:///cvVideo", L"it names no host"},
        {"rtsp://[::1:8554/x", L"rtsp://[::1:8554/x", L"its host address in brackets cannot be read"},
        {"http://127.0.0.1/x", L"http://127.0.0.1/x", L"it does not begin with rtsp://"},
        {"rtsp://127.0.0.1/a b", L"rtsp://127.0.0.1/a b", L"it holds a space or a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        LogCapture log;
        ZRN_VideoSourceRTSP source(9);
        EXPECT_EQ(source.Connect(c.url, nullptr, nullptr, 0, 5, false), ZRN_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(log.Count(std::wstring(L"RTSP - Cannot connect to video stream at URL '") + c.logged + L"': " + c.reason),
                  1u);
        EXPECT_EQ(log.Count(L"MALLOC"), 0u);
        EXPECT_EQ(log.Count(L"cret"), 0u);
    }

    // An IPv6 address is refused once, and never tried.
    for (const char* url : {"rtsp://127.0.0.1:99999/x", "rtsp://[::1]:8554/x"}) {
        SCOPED_TRACE(url);
        LogCapture log;
        RtspPath path;
        ASSERT_EQ(path.source->Connect(url, nullptr, nullptr, 0, 5, false), ZRN_STATUS_INVALID_PARAMETER);
        ASSERT_EQ(path.pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
        EXPECT_TRUE(WaitUntil([&] { return path.source->GetLastError() == ZRN_STATUS_INVALID_PARAMETER; }, 20000))
            << path.source->GetLastError();
        path.Stop();
        EXPECT_EQ(log.Count(L"MALLOC"), 0u);
        EXPECT_EQ(log.Count(L"RTSP - Cannot connect to video stream at URL"), 1u);
        EXPECT_EQ(log.Count(L"cannot be resolved"), 0u);
        EXPECT_EQ(log.Count(L"Reconnecting"), 0u);
    }
}

TEST(RtspSourceReconnectPeer, LostStreamIsReportedAndResumedWhenTheServerReturns) {
    const int port = PipedPeerProcess::FreeFixedPort();
    auto server = std::make_unique<PipedPeerProcess>();
    ASSERT_EQ(server->StartRtspServer({"--port", std::to_string(port)}, 120), port);
    LogCapture log;
    RtspPath path;
    path.Start("rtsp://127.0.0.1:" + std::to_string(port) + "/h264", nullptr, nullptr, false, 3);
    ASSERT_TRUE(path.WaitForPictures(5, 20000));
    ASSERT_EQ(path.reports.Playing(), 1);
    server->Stop();
    ASSERT_TRUE(WaitUntil([&] { return path.scene.Shown(L"RTSP - Video stream lost for 4 seconds"); }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return path.scene.Shown(L"seconds; reconnecting ..."); }, 15000));
    EXPECT_GE(log.Count(L"RTSP - Missed "), 1u);
    // The port may take a moment to be free again for a listener on a loaded machine; the source
    // keeps reconnecting meanwhile.
    int restarted = 0;
    for (int attempt = 0; attempt < 10 && restarted != port; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
        server = std::make_unique<PipedPeerProcess>();
        restarted = server->StartRtspServer({"--port", std::to_string(port)}, 120);
    }
    ASSERT_EQ(restarted, port);
    const size_t before = path.scene.PictureCount();
    ASSERT_TRUE(WaitUntil([&] { return path.reports.Playing() == 2; }, 30000));
    ASSERT_TRUE(path.WaitForPictures(before + 5, 20000));
    // Failures while reconnecting are errors, never a second "failed to start".
    EXPECT_EQ(path.reports.Failed(), 0);
    for (int32_t e : path.reports.Errors())
        EXPECT_TRUE(e == ZRN_STATUS_TIME_OUT || e == ZRN_STATUS_VIDEO_NOT_AVAILABLE) << e;
}

// A stream that sends one picture every five seconds, played as the controller plays a camera's
// (time-out 10 s, so that a picture a loaded machine loses on the way does not reconnect): while
// it keeps sending it is never taken for lost (no error, no "lost" text, no reconnection) and
// every picture goes through the decoder it began with; once its server is gone it is marked and
// reconnected, at the latest with the time-out. The gaps are read on the clock the source
// measures them with.
TEST(RtspSourceSlowStreamPeer, APictureEveryFiveSecondsIsAliveAndAStreamThatStopsIsLost) {
    const int port = PipedPeerProcess::FreeFixedPort();
    auto server = std::make_unique<PipedPeerProcess>();
    ASSERT_EQ(server->StartRtspServer({"--port", std::to_string(port), "--frame-interval", "5", "--ball",
                                       "/slow=20e0e0,h264"},
                                      120),
              port);
    LogCapture log;
    RtspPath path;
    path.Start("rtsp://127.0.0.1:" + std::to_string(port) + "/slow", nullptr, nullptr, false, 10);
    // The pictures the source delivered and the clock's tick when each was seen; whether the
    // source ever reported an error meanwhile.
    uint64_t delivered = 0;
    uint32_t lastPicture = 0;
    uint32_t longestGap = 0;
    size_t gaps = 0;
    bool marked = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            marked = marked || path.source->GetLastError() != ZRN_STATUS_OK;
            const uint64_t n = path.source->GetSamplesDelivered();
            if (n != delivered) {
                const uint32_t now = ZRN_Clock::GetTickCount();
                if (delivered != 0) {
                    longestGap = std::max(longestGap, now - lastPicture);
                    ++gaps;
                }
                delivered = n;
                lastPicture = now;
            }
            return gaps >= 3;
        },
        60000))
        << delivered << " pictures";
    // The stream went longer than 4 s without a picture, and was alive all the while.
    EXPECT_GE(longestGap, 4500u);
    EXPECT_FALSE(marked);
    EXPECT_EQ(log.Count(L"RTSP - No video for"), 0u);
    EXPECT_FALSE(path.scene.Shown(L"RTSP - Video stream lost"));
    EXPECT_EQ(log.Count(L"RTSP - Missed "), 0u);
    EXPECT_EQ(path.reports.Playing(), 1);
    // One decoder for the whole stream: its format was told (and its text shown) once, and every
    // picture delivered reaches the scene.
    size_t formats = 0;
    for (const auto& t : path.scene.Texts()) formats += t.rfind(L"H.264 ", 0) == 0;
    EXPECT_EQ(formats, 1u);
    EXPECT_TRUE(WaitUntil([&] { return path.scene.PictureCount() >= delivered; }, 20000))
        << path.scene.PictureCount() << " of " << delivered << " pictures shown";

    server->Stop();
    const uint32_t stopped = ZRN_Clock::GetTickCount();
    ASSERT_TRUE(WaitUntil([&] { return path.source->GetLastError() != ZRN_STATUS_OK; }, 30000));
    // Marked no later than the reconnection (twice the time-out after the last picture, which came
    // before the server was gone, give or take a step of the source's loop), or than the failed
    // attempt after the server said goodbye.
    EXPECT_LE(ZRN_Clock::GetTickCount() - stopped, 2 * 10000u + 2000u);
    EXPECT_TRUE(WaitUntil([&] { return log.Count(L"RTSP - Reconnecting to video stream") >= 1; }, 30000));
}

TEST(RtspSourceScriptedPeer, UnsupportedPayloadIsRefused) {
    const std::string sdp =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=audio\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
        "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:track1\r\n";
    ScriptedResponder peer([&](const ScriptedResponder::Request& r, ScriptedResponder&) -> std::string {
        if (r.method == "OPTIONS") return ScriptedResponder::Answer(r, 200, "OK", "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n");
        if (r.method == "DESCRIBE")
            return ScriptedResponder::Answer(r, 200, "OK", "Content-Type: application/sdp\r\n", sdp);
        return ScriptedResponder::Answer(r, 405, "Method Not Allowed");
    });
    ASSERT_NE(peer.Port(), 0);
    LogCapture log;
    RtspPath path;
    path.Start("rtsp://127.0.0.1:" + std::to_string(peer.Port()) + "/cvVideo", nullptr, nullptr, false, 5);
    ASSERT_TRUE(WaitUntil([&] { return !path.reports.Errors().empty(); }, 20000));
    EXPECT_TRUE(path.scene.Shown(L"RTSP Unsupported Payload Format: PCMU"));
    EXPECT_EQ(path.reports.Errors()[0], ZRN_STATUS_VIDEO_INVALID_FORMAT);
    EXPECT_EQ(path.reports.Failed(), 1);
    EXPECT_EQ(log.Count(L"VideoSource - Unsupported Payload Format: PCMU"), 1u);
}

}  // namespace

namespace {

TEST(RtspSourceTruncationPeer, SamplesLargerThanTheFrameGrowTheFrames) {
    ASSERT_NE(RtspServer::Get().Port(), 0);
    LogCapture log;
    RtspPath path;
    ASSERT_EQ(path.source->Connect(RtspServer::Get().Url("/jpeg").c_str(), nullptr, nullptr, 1500, 5, false), ZRN_STATUS_OK);
    ASSERT_EQ(path.pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
    ASSERT_TRUE(path.WaitForPictures(5, 20000));
    // The first units did not fit: they were counted, dropped, and the frames grew until they fit.
    EXPECT_GE(log.Count(L"RTSP - Truncated "), 1u);
    EXPECT_GE(log.Count(L"; buffer size changed from 1500 to "), 1u);
    EXPECT_GT(path.source->GetSampleFormat().m_sampleBufferSize, 1500);
    path.Stop();
    ExpectMovingPictures(path.scene.Pictures());
}

// Flushing the source while samples stream in runs on the source's own thread, between units:
// the stream goes on, and no unit is ever written into a frame the flush gave back.
TEST(RtspSourceFlushPeer, FlushesWhileStreamingLeaveTheStreamWhole) {
    ASSERT_NE(RtspServer::Get().Port(), 0);
    LogCapture log;
    RtspPath path;
    path.Start(RtspServer::Get().Url("/jpeg"), nullptr, nullptr, false, 5);
    ASSERT_TRUE(path.WaitForPictures(3, 20000));
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(path.source->FlushQueue(), ZRN_STATUS_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const size_t shown = path.scene.PictureCount();
    EXPECT_TRUE(path.WaitForPictures(shown + 5, 20000));
    path.Stop();
    EXPECT_EQ(log.Count(L"MemSink - Frame too small"), 0u);
    EXPECT_EQ(log.Count(L"A unit was asked for while another request was still open"), 0u);
    ExpectMovingPictures(path.scene.Pictures());
}

// A scene that keeps, for every picture shown, its timestamp and the step by which the output
// paced it.
class PacingScene : public StatusScene {
public:
    struct Shown {
        uint64_t timestamp;
        uint64_t streamTime;  // on the stream's own clock (its RTP timestamps)
        int64_t step;
    };
    ZRN_Status OnFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) override {
        auto* output = static_cast<ZRN_VideoOutput*>(component);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_shown.push_back({frame->GetTimestamp(), frame->GetStreamTime(), output->GetFrameDelta()});
        return ZRN_STATUS_OK;
    }
    std::vector<Shown> ShownFrames() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_shown;
    }

private:
    std::mutex m_mutex;
    std::vector<Shown> m_shown;
};

// A 60 fps stream is paced at 60 fps from its first pictures, by the steps of its RTP timestamps,
// before the sender's first report gives the frames their timestamps, and nothing is thrown away
// when it comes. Counted through what the output reports, not timed.
TEST(RtspSourcePacingPeer, SixtyFramesASecondFromTheFirstPictureAndNothingDroppedAtTheFirstReport) {
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--fps", "60"}, 90);
    ASSERT_NE(port, 0);
    LogCapture log;
    ZRN_VideoDeviceMemory device{640, 480, 640, 480};
    PacingScene scene;
    scene.SetDevice(&device);
    auto pipeline = std::make_unique<ZRN_VideoPipeline>(9, &device, &scene);
    pipeline->SetDevice(&device, true);
    auto* source = new ZRN_VideoSourceRTSP(9);
    auto* decoder = new ZRN_VideoDecoder(9);
    auto* output = new ZRN_VideoOutput(9);
    pipeline->AddComponent(source);
    pipeline->AddComponent(decoder);
    pipeline->AddComponent(output);
    pipeline->Connect(source, decoder);
    pipeline->Connect(decoder, output);
    ASSERT_EQ(source->Connect(("rtsp://127.0.0.1:" + std::to_string(port) + "/h264").c_str(), nullptr, nullptr, 0, 5, false),
              ZRN_STATUS_OK);
    ASSERT_EQ(pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
    // The first report comes some seconds after PLAY; a second of pictures after it is enough.
    auto synchronised = [&] {
        size_t count = 0;
        for (const auto& f : scene.ShownFrames()) count += f.timestamp != 0;
        return count;
    };
    const bool reported = WaitUntil([&] { return synchronised() >= 60; }, 40000);
    pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    ASSERT_TRUE(reported);
    const std::vector<PacingScene::Shown> shown = scene.ShownFrames();
    // Every step is a whole number of frame times of 1500 ticks of the 90 kHz clock up to the
    // first picture with a timestamp (a unit that the sink replaced before the source took it, as
    // it does when the source falls behind, makes a step of two), and at least one frame time
    // after it. After it the steps are the sender's timestamps, which a later report of a sender
    // whose clocks drift apart moves by some microseconds; a loaded machine, slow to show the 60
    // pictures after the first report, gets such a report among them.
    size_t before = 0, single = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i].timestamp == 0) ++before;
        const int64_t frames = (shown[i].step * 60 + 500000) / 1000000;
        EXPECT_GE(frames, 1) << "picture " << i;
        if (i <= before + 1) {
            EXPECT_NEAR(double(shown[i].step), frames * 1000000.0 / 60, 1.0) << "picture " << i;
        }
        single += frames == 1;
    }
    // How many pictures come before the first report is the machine's: the sender reports some
    // seconds after PLAY, and a loaded machine may show its first picture only then.
    // Most steps are one frame time; a source that falls far behind under load loses more.
    EXPECT_GE(single * 2, shown.size() - 1);
    EXPECT_EQ(log.Count(L"VideoOutput - Timestamps are now synchronized"), 1u);
    // Nothing is thrown away as the timestamps begin: the pace goes on without a jump. Up to the
    // first picture that has a timestamp, each picture is paced by exactly the step of the
    // stream's clock from the picture before. This is judged on the pace itself, not on the count
    // of frames dropped around it: a machine too loaded to keep up makes the output's full queue
    // throw frames away anywhere, and those never reach its pacing, so the steps stay exact. The
    // output's own drops (a frame far behind) start over at an I picture with a step of 0, which
    // the check of every step above does not let through.
    const size_t first = before + 1;
    ASSERT_LT(first, shown.size());
    for (size_t i = 1; i <= first; ++i)
        EXPECT_EQ(shown[i].step, static_cast<int64_t>(shown[i].streamTime - shown[i - 1].streamTime)) << "picture " << i;
    pipeline.reset();
}

TEST(RtspSourceScriptedPeer, DescriptionGivesConfigurationBitRateAndPorts) {
    // A sequence parameter set alone (no comma), a fixed unicast port, a SETUP the peer refuses.
    const std::vector<uint8_t> sps = {0x67, 0x42, 0xC0, 0x1E, 0x95, 0xA0, 0x28, 0x0F, 0x68, 0x40};
    std::string encoded;
    Base64EncodeBytes(sps.data(), sps.size(), encoded);
    const std::string sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=cam\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
                            "m=video 5004 RTP/AVP 96\r\nb=AS:768\r\na=rtpmap:96 H264/90000\r\n"
                            "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=" + encoded + "\r\na=control:track1\r\n";
    ScriptedResponder peer([&](const ScriptedResponder::Request& r, ScriptedResponder&) -> std::string {
        if (r.method == "OPTIONS") return ScriptedResponder::Answer(r, 200, "OK", "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n");
        if (r.method == "DESCRIBE") return ScriptedResponder::Answer(r, 200, "OK", "Content-Type: application/sdp\r\n", sdp);
        if (r.method == "SETUP") return ScriptedResponder::Answer(r, 461, "Unsupported Transport");
        return ScriptedResponder::Answer(r, 405, "Method Not Allowed");
    });
    ASSERT_NE(peer.Port(), 0);
    LogCapture log;
    RtspPath path;
    path.Start("rtsp://127.0.0.1:" + std::to_string(peer.Port()) + "/cvVideo", nullptr, nullptr, true, 5);
    ASSERT_TRUE(WaitUntil([&] { return !path.reports.Errors().empty(); }, 20000));
    EXPECT_TRUE(path.scene.Shown(L"RTSP Multicast over TCP not supported (461)"));
    EXPECT_EQ(log.Count(L"RTSP - Ignoring server specified port 5004 to avoid conflict with static unicast stream"), 1u);
    ZRN_VideoComponent* decoder = path.pipeline->GetComponent(1);
    const ZRN_VideoComponentFormat format = decoder->GetInputFormat();
    EXPECT_EQ(format.m_info.m_sampleType, ZRN_SAMPLE_H264);
    EXPECT_EQ(format.m_info.m_sampleBufferSize, 65536);
    EXPECT_EQ(format.m_bitRateKbps, 768u);
    std::vector<uint8_t> expected = {0, 0, 1};
    expected.insert(expected.end(), sps.begin(), sps.end());
    ASSERT_EQ(format.GetExtraDataSize(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(format.GetExtraData(), format.GetExtraData() + format.GetExtraDataSize()), expected);
    EXPECT_EQ(path.reports.Failed(), 1);
}

}  // namespace

namespace {

// Clips of one picture size cut into 1, 2, 4 and 8 slices, with ffmpeg's MD5 of every picture.
class SlicedClips {
public:
    static constexpr int kPictures = 24;
    static constexpr size_t kIntraPeriod = 10;
    static SlicedClips& Get() {
        static SlicedClips clips;
        return clips;
    }
    std::string File(int slices) const { return m_folder.Path() + "/slices" + std::to_string(slices) + ".mp4"; }
    const std::vector<std::string>& Md5s(int slices) { return m_md5s[slices]; }
    int Port() const { return m_port; }

private:
    SlicedClips() {
        std::vector<std::string> mounts;
        for (int slices : {1, 2, 4, 8}) {
            // An intra picture every kIntraPeriod pictures (no scene cuts), no B pictures: as
            // cameras send them. Ten pictures a second: the server sends at the clip's rate, so
            // that a decoder seldom falls so far behind that it cuts its queue back.
            if (!RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=10",
                          "-frames:v", std::to_string(kPictures), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset",
                          "veryfast", "-bf", "0", "-g", std::to_string(kIntraPeriod), "-x264-params",
                          "scenecut=0:slices=" + std::to_string(slices), File(slices)},
                         60))
                return;
            m_md5s[slices] = FrameMd5s(File(slices));
            mounts.push_back("--h264-file");
            mounts.push_back("/fu" + std::to_string(slices) + "=" + File(slices));
            mounts.push_back("--h264-file");
            mounts.push_back("/stap" + std::to_string(slices) + "=" + File(slices) + ",stap");
        }
        m_port = m_process.StartRtspServer(mounts, 280);
    }
    // The MD5 of every picture ffmpeg decodes from the file, in order.
    std::vector<std::string> FrameMd5s(const std::string& file) {
        const std::string out = file + ".framemd5";
        std::vector<std::string> md5s;
        if (!RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-f", "framemd5", out}, 60)) return md5s;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') md5s.push_back(line.substr(line.rfind(' ') + 1));
        return md5s;
    }
    TempFolder m_folder;
    PipedPeerProcess m_process;
    int m_port = 0;
    std::map<int, std::vector<std::string>> m_md5s;
};

std::string PictureMd5(const CapturedPicture& picture) {
    uint8_t digest[16];
    av_md5_sum(digest, picture.pixels.data(), static_cast<int>(picture.pixels.size()));
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// An output that hands every picture to the scene as it comes: what is counted is what was
// decoded, not what the output's pacing had time to show on a loaded machine. Every picture also
// leaves a log line, on the decoder's thread, so that a test can tell which pictures came after
// which of the decoder's and the source's own lines.
constexpr const wchar_t* kPictureLine = L"Test output - Picture";

class EveryPictureOutput : public ZRN_VideoOutput {
public:
    EveryPictureOutput() : ZRN_VideoOutput(9) {}
    ZRN_Status ReceiveFrame(ZRN_VideoComponent*, ZRN_VideoFrame* frame) override {
        ZRN_LogSite(L"RtspSourceTest.cpp", __LINE__).Print(ZRN_LOG_DEV, L"%S", kPictureLine);
        if (ZRN_VideoSceneSink* scene = GetScene()) scene->OnFrame(this, frame);
        return ZRN_STATUS_OK;
    }
};

// The file source and an output, on the memory device.
struct FilePath {
    ZRN_VideoDeviceMemory device{640, 480, 640, 480};
    CaptureScene scene;
    std::unique_ptr<ZRN_VideoPipeline> pipeline;
    ZRN_VideoSourceFile* source = new ZRN_VideoSourceFile(9);

    FilePath() {
        scene.SetDevice(&device);
        pipeline = std::make_unique<ZRN_VideoPipeline>(9, &device, &scene);
        pipeline->SetDevice(&device, true);
        auto* output = new EveryPictureOutput;
        pipeline->AddComponent(source);
        pipeline->AddComponent(output);
        pipeline->Connect(source, output);
    }
    ~FilePath() { pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP); }
};

struct SliceCase {
    int slices;
    const char* path;  // "file", or the mount's packing ("fu", "stap")
    bool tcp;
};

void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.slices << " slices, " << c.path << (c.tcp ? " over TCP" : "");
}

class SlicedStreamPeer : public ::testing::TestWithParam<SliceCase> {};

// Every picture of a clip comes out once and whole, however many slices it was cut into and however
// they travelled: the same pictures as ffmpeg decodes from the file, none more, none less.
TEST_P(SlicedStreamPeer, EveryPictureIsDecodedOnceAndWhole) {
    const SliceCase& c = GetParam();
    SlicedClips& clips = SlicedClips::Get();
    const std::vector<std::string>& expected = clips.Md5s(c.slices);
    ASSERT_EQ(expected.size(), size_t(SlicedClips::kPictures));
    std::vector<CapturedPicture> pictures;
    size_t cuts = 0;
    // For every picture of a stream: how many sessions had started when it came out.
    std::vector<size_t> sessionsBefore;
    if (std::string(c.path) == "file") {
        FilePath path;
        ASSERT_EQ(path.source->Open(ZRN_Utf8ToWide(clips.File(c.slices))), ZRN_STATUS_OK);
        ASSERT_EQ(path.pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE), ZRN_STATUS_OK);
        ASSERT_TRUE(WaitUntil([&] { return path.source->IsAtEnd(); }, 30000));
        WaitUntil([&] { return path.scene.PictureCount() >= expected.size(); }, 5000);
        pictures = path.scene.Pictures();
    } else {
        ASSERT_NE(clips.Port(), 0);
        LogCapture log;
        RtspPath path(new EveryPictureOutput);
        const std::string url = "rtsp://127.0.0.1:" + std::to_string(clips.Port()) + "/" + c.path + std::to_string(c.slices);
        path.Start(url, nullptr, nullptr, c.tcp, 5);
        if (!path.WaitForPictures(expected.size(), 30000)) {
            for (const auto& t : log.Texts()) std::wcerr << t << L"\n";
            FAIL() << path.scene.PictureCount();
        }
        // A picture decoded twice would come in right behind the last one.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        path.Stop();
        pictures = path.scene.Pictures();
        // The decoder's cuts and resumptions, the source's sessions and the pictures, in the order
        // they came. A cut resumes at a key picture before it lets a picture out: at most the one
        // it was decoding when the cut came passes in between. A cut that no picture followed
        // (the stream stopped first) is resumed by nothing.
        bool cutOpen = false;
        size_t sinceCut = 0, sessions = 0;
        for (const std::wstring& line : log.Texts()) {
            if (line.find(L"VideoDecoder - Throwing away") != std::wstring::npos) {
                ++cuts;
                cutOpen = true;
                sinceCut = 0;
            } else if (line.find(L"VideoDecoder - Resuming at a key picture") != std::wstring::npos) {
                EXPECT_TRUE(cutOpen) << "a resumption after picture " << sessionsBefore.size() << " follows no cut";
                cutOpen = false;
            } else if (line.find(L"RTSP - Connected to video stream") != std::wstring::npos) {
                ++sessions;
            } else if (line.find(kPictureLine) != std::wstring::npos) {
                sessionsBefore.push_back(sessions);
                if (cutOpen) {
                    ++sinceCut;
                    EXPECT_LE(sinceCut, 1u) << "picture " << sessionsBefore.size() - 1 << " came after a cut unresumed";
                }
            }
        }
        ASSERT_EQ(sessionsBefore.size(), pictures.size());
    }
    ASSERT_GE(pictures.size(), expected.size());
    if (std::string(c.path) == "file") {
        EXPECT_EQ(pictures.size(), expected.size());
    }
    // Every picture is one of the clip's, whole (its MD5 is ffmpeg's of that picture), and comes
    // right after the one before. The server ends the session with the clip and the source
    // connects again: the clip then starts over. A decoder that fell behind the live stream (an
    // ASan build on a loaded machine) cuts its queue back and resumes at a later intra picture,
    // which may be one of the next session's when the cut came as the clip started over.
    std::map<std::string, size_t> indexOf;
    for (size_t i = 0; i < expected.size(); ++i) indexOf[expected[i]] = i;
    ASSERT_EQ(indexOf.size(), expected.size()) << "the clip's pictures differ from each other";
    size_t skipped = 0;
    size_t passes = 1;  // the passes of the clip the pictures so far belong to
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].width, 640);
        EXPECT_EQ(pictures[i].pixelType, ZRN_PF_YUV420P);
        const auto found = indexOf.find(PictureMd5(pictures[i]));
        ASSERT_NE(found, indexOf.end()) << "picture " << i << " is none of the clip's";
        const size_t index = found->second;
        const size_t previous = i == 0 ? 0 : indexOf[PictureMd5(pictures[i - 1])];
        const size_t next = i == 0 ? 0 : (previous + 1) % expected.size();
        if (index == next) {
            if (index == 0 && i > 0) ++passes;
            continue;
        }
        // Later in the clip, the clip's start in the next session, or a later picture of a pass
        // whose session started since the pass before began: never a picture again within one pass.
        if (i > 0 && index <= previous) {
            const size_t sessions = i < sessionsBefore.size() ? sessionsBefore[i] : 1;
            EXPECT_TRUE(index == 0 || passes < sessions)
                << "picture " << i << ": " << index << " after " << previous << " within one pass of the clip";
            ++passes;
        }
        EXPECT_EQ(index % SlicedClips::kIntraPeriod, 0u) << "picture " << i << " after a cut is no intra picture";
        ++skipped;
    }
    EXPECT_LE(skipped, cuts);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SlicedStreamPeer,
    ::testing::Values(SliceCase{1, "file", false}, SliceCase{2, "file", false}, SliceCase{4, "file", false},
                      SliceCase{8, "file", false}, SliceCase{1, "fu", true}, SliceCase{2, "fu", false},
                      SliceCase{4, "fu", true}, SliceCase{8, "fu", true}, SliceCase{2, "stap", true},
                      SliceCase{8, "stap", false}));

}  // namespace
