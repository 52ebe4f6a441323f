// Live streams that stop or never start, through the display program's own start-up: a server that
// dies while its stream plays over TCP, one that accepts the connection and never answers, and one
// that refuses the login. The cell shows the error icon in place of a picture that is no longer
// live, and the stream's picture once it plays again.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "display/DisplayTestSupport.h"
#include "rtsp/PipedPeerProcess.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace vistane_live {

// The ball's background colour: far from black, white and the icon's red.
const char kStream[] = "20e0e0";
const QColor kIconRed(0xD0, 0x20, 0x20);

bool Near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// What the one cell of a 1 x 1 grid shows: the picture of the stream (its background over most of
// the cell), or an empty cell with the error icon in its top-left corner.
enum class Shown { OTHER, PICTURE, ERROR_ICON };

const char* Name(Shown s) { return s == Shown::PICTURE ? "the picture" : s == Shown::ERROR_ICON ? "the error icon" : "neither"; }

Shown Look(const QImage& screen) {
    if (screen.isNull()) return Shown::OTHER;
    int picture = 0, black = 0, samples = 0;
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 7; ++j, ++samples) {
            const QColor c = screen.pixelColor(screen.width() * (10 + 10 * i) / 100, screen.height() * (10 + 10 * j) / 100);
            picture += Near(c, QColor(QString("#") + kStream), 40) ? 1 : 0;
            black += Near(c, Qt::black, 40) ? 1 : 0;
        }
    if (picture * 2 > samples) return Shown::PICTURE;
    bool icon = false;
    for (int y = 4; y < 20 && !icon; ++y)
        for (int x = 4; x < 20 && !icon; ++x) icon = Near(screen.pixelColor(x, y), kIconRed, 40);
    return icon && black * 2 > samples ? Shown::ERROR_ICON : Shown::OTHER;
}

// The display file of one cell playing the URL, with a window of 640 x 480 pixels.
std::wstring WriteDisplay(VistaneProgram& program, const std::string& url, bool overTcp) {
    const std::wstring path = program.Folder().File("live.zovdisplay");
    TempFolder::WriteAll(path, DisplayFile("<window id=\"mainwindow\"><location>40,40,680,520</location>"
                                           "<maximized>false</maximized></window>",
                                           "<autoplay>false</autoplay><matrix>1,1</matrix><element><location>0,0"
                                           "</location><size>1,1</size><url>" + url + "</url><streamtcp>" +
                                               (overTcp ? "true" : "false") + "</streamtcp></element>"));
    return path;
}

// Starts the program on the display file and plays it.
void StartPlaying(VistaneProgram& program, const std::wstring& display) {
    ASSERT_TRUE(program.Start({QString::fromStdWString(display)}));
    ASSERT_TRUE(program.Choose(CVistaneDoc::ID_PLAY_ALL));
    ASSERT_TRUE(program.Idle()) << "the start never completed";
}

bool Shows(VistaneProgram& program, Shown wanted, int ms) {
    return Until([&] { return Look(program.Screen()) == wanted; }, ms);
}

// A server of the stream on the port, started once the port is free for a listener again (a
// loaded machine may take a moment), while the program keeps reconnecting. Null when it did not
// start.
std::unique_ptr<PipedPeerProcess> StartServer(int port) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0) QTest::qWait(1000);
        auto server = std::make_unique<PipedPeerProcess>();
        if (server->StartRtspServer({"--fps", "10", "--port", std::to_string(port), "--ball", std::string("/live=") + kStream},
                                    300) == port)
            return server;
    }
    return nullptr;
}

// A server that dies while its stream plays, interleaved over the RTSP connection: the cell shows
// the error icon in place of the last picture (no picture came for the receive time-out), and the
// stream's picture again once a server on the same port plays it.
TEST(VistaneLiveSourceScreenE2e, AServerThatDiesUnderAStreamOverTcpShowsTheErrorIconUntilItIsBack) {
    VistaneProgram program;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    const int port = PipedPeerProcess::FreeFixedPort();
    ASSERT_GT(port, 0);
    std::unique_ptr<PipedPeerProcess> server = StartServer(port);
    ASSERT_TRUE(server);
    StartPlaying(program, WriteDisplay(program, "rtsp://127.0.0.1:" + std::to_string(port) + "/live", true));
    ASSERT_TRUE(Shows(program, Shown::PICTURE, 30000)) << "the stream does not play: " << Name(Look(program.Screen()));

    server->Stop();
    EXPECT_TRUE(Shows(program, Shown::ERROR_ICON, 30000))
        << "the cell of the dead server shows " << Name(Look(program.Screen()));

    server = StartServer(port);
    ASSERT_TRUE(server) << "no server on port " << port;
    EXPECT_TRUE(Shows(program, Shown::PICTURE, 60000))
        << "the stream did not play again: " << Name(Look(program.Screen()));
}

// A server that accepts the connection and never answers: once the first attempt has timed out the
// cell shows the error icon, also while the next attempts wait for their answers, until a server on
// that port plays the stream.
TEST(VistaneLiveSourceScreenE2e, AServerThatNeverAnswersShowsTheErrorIconUntilAStreamPlays) {
    VistaneProgram program;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    const int port = PipedPeerProcess::FreeFixedPort();
    ASSERT_GT(port, 0);
    PipedPeerProcess silent;
    ASSERT_TRUE(silent.Start({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/vistane/peers/SilentListener.py",
                              "--port", std::to_string(port), "--lifetime", "300"}));
    const std::string first = silent.ReadLine(20000);
    ASSERT_EQ(first, "PORT " + std::to_string(port));
    StartPlaying(program, WriteDisplay(program, "rtsp://127.0.0.1:" + std::to_string(port) + "/live", false));

    // The connections the program opened so far, read as they are reported.
    int accepted = 0;
    auto accepts = [&] {
        for (std::string line = silent.ReadLine(5); !line.empty(); line = silent.ReadLine(5))
            if (line.compare(0, 9, "ACCEPTED ") == 0) accepted = std::atoi(line.c_str() + 9);
        return accepted;
    };
    ASSERT_TRUE(Shows(program, Shown::ERROR_ICON, 60000)) << "the cell shows " << Name(Look(program.Screen()));
    // The next attempt connects, and all through it the icon stays, until the one after it
    // connects.
    const int before = accepts();
    ASSERT_TRUE(Until([&] { return accepts() > before; }, 60000))
        << "the program did not connect again after connection " << before;
    const int waited = accepts();
    int looks = 0;
    std::string why;
    Until(
        [&] {
            if (accepts() > waited) return true;
            const Shown seen = Look(program.Screen());
            ++looks;
            if (seen != Shown::ERROR_ICON && why.empty())
                why = "look " + std::to_string(looks) + " after connection " + std::to_string(waited) + " shows " + Name(seen);
            QTest::qWait(100);
            return false;
        },
        60000);
    EXPECT_GT(accepts(), waited) << "the program did not connect again";
    EXPECT_GE(looks, 3);
    EXPECT_TRUE(why.empty()) << why;

    silent.Stop();
    std::unique_ptr<PipedPeerProcess> server = StartServer(port);
    ASSERT_TRUE(server) << "no server on port " << port;
    EXPECT_TRUE(Shows(program, Shown::PICTURE, 60000)) << "the stream did not play: " << Name(Look(program.Screen()));
}

// A stream that sends one picture every five seconds: its cell keeps the last picture, never the
// error icon, while the pictures keep coming (looked at over three of its gaps, on the clock the
// source measures them with); once its server is gone the cell shows the error icon. The streams
// have 10 s to connect, so that a picture a loaded machine loses on the way is not yet a
// connection to give up.
TEST(VistaneLiveSourceScreenE2e, ASlowStreamKeepsItsPictureAndOneThatStopsShowsTheErrorIcon) {
    VistaneProgram program;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    PipedPeerProcess server;
    const int port =
        server.StartRtspServer({"--frame-interval", "5", "--ball", std::string("/live=") + kStream}, 300);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(program.WriteProfile([](ZRN_Profile& profile) {
        const ZRN_Status st = profile.WriteInt(L"Settings", L"LogFlags", int32_t(1) << ZRN_LOG_ERROR);
        return st != ZRN_STATUS_OK ? st : profile.WriteInt(L"Settings", L"RTSPConnectTimeout", 10);
    }));
    const std::string logPath = program.Folder().Path() + "/data/ZOV/_ZOVVistaneLog1.txt";
    StartPlaying(program, WriteDisplay(program, "rtsp://127.0.0.1:" + std::to_string(port) + "/live", false));
    ASSERT_TRUE(Shows(program, Shown::PICTURE, 30000)) << "the stream does not play: " << Name(Look(program.Screen()));

    // Each new picture moves the ball: the cell changes with it.
    QImage shown = program.Screen();
    int pictures = 0, looks = 0;
    std::string why;
    const uint32_t since = ZRN_Clock::GetTickCount();
    Until(
        [&] {
            const QImage screen = program.Screen();
            const Shown seen = Look(screen);
            ++looks;
            if (seen != Shown::PICTURE && why.empty())
                why = "look " + std::to_string(looks) + " after " + std::to_string(pictures) + " new pictures shows " +
                      Name(seen);
            if (seen == Shown::PICTURE && screen != shown) {
                shown = screen;
                ++pictures;
            }
            QTest::qWait(100);
            return ZRN_Clock::GetTickCount() - since >= 16000;
        },
        60000);
    EXPECT_GE(ZRN_Clock::GetTickCount() - since, 16000u);
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_GE(pictures, 2) << "the stream's pictures did not come";
    const std::string cell = "Display cell 0,0 - No video";
    EXPECT_EQ(ReadBytes(logPath).find(cell), std::string::npos) << ReadBytes(logPath);
    EXPECT_EQ(ReadBytes(logPath).find("RTSP - No video for"), std::string::npos) << ReadBytes(logPath);

    server.Stop();
    EXPECT_TRUE(Shows(program, Shown::ERROR_ICON, 30000))
        << "the cell of the stopped stream shows " << Name(Look(program.Screen()));
    EXPECT_TRUE(Until([&] { return ReadBytes(logPath).find(cell) != std::string::npos; }, 30000));
}

// A camera that refuses the login: the cell shows the error icon, the user's log tells the refusal
// with the user's name and never the password, and Play All logs in again at once rather than a
// minute later.
TEST(VistaneLiveSourceScreenE2e, ARefusedLoginShowsTheErrorIconAndPlayAllTriesAgainAtOnce) {
    VistaneProgram program;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    PipedPeerProcess server;
    const int port = server.StartRtspServer(
        {"--auth", "digest", "--user", "viewer:right", "--fps", "10", "--ball", std::string("/live=") + kStream}, 300);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(program.WriteProfile([](ZRN_Profile& profile) {
        return profile.WriteInt(L"Settings", L"LogFlags", int32_t(1) << ZRN_LOG_ERROR);
    }));
    const std::string logPath = program.Folder().Path() + "/data/ZOV/_ZOVVistaneLog1.txt";
    const std::string refused = "RTSP - The server at 'rtsp://127.0.0.1:" + std::to_string(port) +
                                "/live' refused the login of user 'viewer' (DESCRIBE answered 401); trying again in a minute";
    std::string log;
    const auto told = [&](size_t times) {
        log = ReadBytes(logPath);
        size_t count = 0;
        for (size_t at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1)) ++count;
        return count == times;
    };
    StartPlaying(program, WriteDisplay(program, "rtsp://viewer:Wr0ng-pw@127.0.0.1:" + std::to_string(port) + "/live", false));
    const std::string cell = "Display cell 0,0 - No video: ZRN_STATUS_AUTHENTICATION_FAILED";
    ASSERT_TRUE(Until([&] { return told(1) && log.find(cell) != std::string::npos; }, 30000)) << "the log holds:\n" << log;
    EXPECT_TRUE(Shows(program, Shown::ERROR_ICON, 30000)) << "the cell shows " << Name(Look(program.Screen()));

    ASSERT_TRUE(program.Choose(CVistaneDoc::ID_PLAY_ALL));
    ASSERT_TRUE(program.Idle());
    // Well within the minute the program would otherwise wait.
    EXPECT_TRUE(Until([&] { return told(2); }, 30000)) << "the log holds:\n" << log;
    EXPECT_TRUE(Shows(program, Shown::ERROR_ICON, 30000)) << "the cell shows " << Name(Look(program.Screen()));
    EXPECT_EQ(log.find("Wr0ng-pw"), std::string::npos) << log;
}

}  // namespace vistane_live
