// The display program as a user works with it, through its own start-up, against the loopback
// RTSP server and clips made by the ffmpeg tool: Play All, Stop All and Configure Display again and
// again, Save As, New and a recent file, and streams that fail; after each step the commands'
// states and what every cell shows on the display.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "display/ConfigureVideoDisplayDialog.h"
#include "display/DisplayTestSupport.h"
#include "rtsp/PipedPeerProcess.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneScreenSupport.h"
#include "vistane/VistaneWindowSupport.h"
#include "widgets/ListCtrlEdit.h"

namespace {
// Background colours of the streams and clips: each differs from every other by 0x60 or more in
// some channel, and none is near black, white or the red of the error icon.
const char* const kColours[] = {"2020e0", "20e020", "e0e020", "20e0e0", "e020e0", "2080e0", "80e020", "e08020",
                                "8020e0", "e02080", "20e080", "80e0e0", "e080e0", "e0e080", "80e080", "8080e0"};
// The colour a cell gets through "Configure Display".
const char kSwapColour[] = "e0a0a0";

// Pixels of the cell that changed between two pictures (every second pixel of every second row).
int ChangedPixels(const QImage& a, const QImage& b, const QRect& cell) {
    int changed = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 2; y += 2)
        for (int x = cell.left() + 2; x < cell.right() - 2; x += 2)
            if (a.rect().contains(x, y) && b.rect().contains(x, y) && !ColourNear(a.pixelColor(x, y), b.pixelColor(x, y), 60))
                ++changed;
    return changed;
}

// What a cell should show.
struct CellView {
    enum Kind { NOTHING, PICTURE, FAILED } kind = NOTHING;
    QColor colour;  // the picture's background
    static CellView Picture(const std::string& hex) { return {PICTURE, HexColour(hex)}; }
    static CellView Error() { return {FAILED, {}}; }
};

// A loopback port that nobody listens on.
int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

class VistaneScenario {
public:
    // The display file of a grid whose cells take the URLs in row-major order, with a window of
    // 640 x 480 pixels.
    std::wstring WriteDisplay(const char* name, int columns, int rows, const std::vector<std::string>& urls,
                              bool autoplay = false) {
        std::string view = std::string("<autoplay>") + (autoplay ? "true" : "false") + "</autoplay><matrix>" +
                           std::to_string(columns) + "," + std::to_string(rows) + "</matrix>";
        for (size_t i = 0; i < urls.size(); ++i) view += Element(int(i) % columns, int(i) / columns, urls[i]);
        const std::wstring path = program.Folder().File(name);
        TempFolder::WriteAll(path, DisplayFile("<window id=\"mainwindow\"><location>40,40,680,520</location>"
                                               "<maximized>false</maximized></window>",
                                               view));
        return path;
    }
    // A clip of one colour, 320 x 240 at 10 frames a second.
    std::string Clip(const std::string& hex) {
        const std::string path = program.Folder().Path() + "/" + hex + ".mp4";
        return MakeColorClip(path, ("0x" + hex).c_str(), 30.0, 10, "320x240") ? path : std::string();
    }

    // Waits until every cell of the grid shows what it should; what differed last otherwise.
    bool Shows(int columns, const std::vector<CellView>& cells, std::string& why, int ms = 15000) {
        return Until(
            [&] {
                const QImage screen = program.Screen();
                if (screen.isNull()) {
                    why = "the video window is not shown";
                    return false;
                }
                const int rows = int(cells.size()) / columns;
                for (size_t i = 0; i < cells.size(); ++i) {
                    const int column = int(i) % columns, row = int(i) / columns;
                    const QRect cell = GridCell(screen.size(), columns, rows, column, row);
                    const QColor seen = DominantColour(screen, cell);
                    const CellView& c = cells[i];
                    const bool empty = ColourNear(seen, Qt::black, 40) && HasBorder(screen, cell);
                    const bool ok = c.kind == CellView::PICTURE ? ColourNear(seen, c.colour, 40)
                                    : c.kind == CellView::FAILED ? empty && HasErrorIcon(screen, cell)
                                                                 : empty && !HasErrorIcon(screen, cell);
                    if (!ok) {
                        why = "cell " + std::to_string(column) + "," + std::to_string(row) + " shows " +
                              seen.name().toStdString() + (HasErrorIcon(screen, cell) ? " with the error icon" : "") +
                              (HasBorder(screen, cell) ? "" : " without its border") +
                              ", expected " +
                              (c.kind == CellView::PICTURE ? c.colour.name().toStdString()
                               : c.kind == CellView::FAILED ? std::string("the error icon")
                                                           : std::string("nothing"));
                        return false;
                    }
                }
                return true;
            },
            ms);
    }
    // Cells of a 2 x 2 grid whose picture moves on (the ball of a live stream) in three of four
    // looks 0.4 s apart: a display that stalls for a second shows as a cell that does not move.
    std::vector<bool> Moving(size_t count) {
        std::vector<int> changes(count, 0);
        QImage before = program.Screen();
        for (int look = 0; look < 4; ++look) {
            QTest::qWait(400);
            const QImage after = program.Screen();
            for (size_t i = 0; i < count; ++i)
                if (ChangedPixels(before, after, GridCell(after.size(), 2, 2, int(i) % 2, int(i) / 2)) >= 4) ++changes[i];
            before = after;
        }
        std::vector<bool> moving;
        for (int c : changes) moving.push_back(c >= 3);
        return moving;
    }
    // Whether the first cells come to move as wanted within 30 s: a loaded machine may stall every
    // cell for a moment (a stream that connects again decodes a burst), which one judgement of
    // Moving takes for a cell that stopped.
    ::testing::AssertionResult MovesAs(const std::vector<bool>& wanted) {
        std::vector<bool> last;
        if (Until([&] { return (last = Moving(wanted.size())) == wanted; }, 30000)) return ::testing::AssertionSuccess();
        std::string seen;
        for (bool moving : last) seen += moving ? " moving" : " still";
        return ::testing::AssertionFailure() << "the cells last looked" << seen;
    }

    // Runs "Configure Display" in its dialog as the user does: a click on the cell, the URL typed
    // over the old one, Enter, OK.
    bool ConfigureCell(int column, int row, const std::string& url) {
        return ConfigureInDialog(program, [&](ZRN_ConfigureVideoDisplayDialog& dialog) {
            ZRN_ListCtrlEdit* list = dialog.GetList();
            const QRect at = list->visualRect(list->model()->index(row, column + 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
            QLineEdit* editor = list->GetTextEditor();
            if (!editor || !editor->isVisible()) return false;
            editor->selectAll();
            QTest::keyClicks(editor, QString::fromStdString(url));
            QTest::keyClick(editor, Qt::Key_Return);
            std::wstring stored;
            return dialog.GetCellUrl(column, row, stored) == ZRN_STATUS_OK && stored == ZRN_Utf8ToWide(url);
        });
    }

    VistaneProgram program;
};

const PlaybackCommands kStopped{true, false, true};
const PlaybackCommands kStarting{false, true, false};
const PlaybackCommands kPlaying{true, true, true};
const PlaybackCommands kEmpty{false, false, true};

// Play All, Stop All, Play All, Configure Display (one cell's URL), Play All, Save As, New, the
// saved file from "Recent File", Play All, on a grid whose cells are live streams and clips.
void PlayStopConfigureSaveNewRecent(int columns, int rows) {
    VistaneScenario s;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    const size_t count = size_t(columns * rows);
    const size_t clips = count / 4;
    // One server for every stream, and one mount more for the cell that changes.
    std::vector<std::string> args = {"--fps", "10", "--ball", std::string("/swap=") + kSwapColour};
    for (size_t i = 0; i < count - clips; ++i)
        args.push_back("--ball"), args.push_back("/cam" + std::to_string(i) + "=" + kColours[i] + (i % 5 == 1 ? ",h264" : ""));
    PipedPeerProcess server;
    const int port = server.StartRtspServer(args, 600);
    ASSERT_GT(port, 0);
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(port);
    std::vector<std::string> urls;
    std::vector<CellView> pictures, nothing(count);
    for (size_t i = 0; i < count; ++i) {
        urls.push_back(i < count - clips ? base + "/cam" + std::to_string(i) : s.Clip(kColours[i]));
        ASSERT_FALSE(urls.back().empty()) << "the ffmpeg tool made no clip";
        pictures.push_back(CellView::Picture(kColours[i]));
    }
    const std::wstring first = s.WriteDisplay("first.zovdisplay", columns, rows, urls);
    VistaneProgram& p = s.program;
    ASSERT_TRUE(p.Start({QString::fromStdWString(first)}));
    std::string why;

    // Opened: nothing plays yet.
    EXPECT_EQ(p.Commands(), kStopped);
    EXPECT_TRUE(s.Shows(columns, nothing, why)) << why;

    auto playAll = [&](const char* step, const std::vector<CellView>& cells) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
        EXPECT_EQ(p.Commands(), kStarting);
        ASSERT_TRUE(p.Idle()) << "the start never completed";
        EXPECT_EQ(p.Commands(), kPlaying);
        EXPECT_TRUE(s.Shows(columns, cells, why)) << why;
    };
    playAll("first Play All", pictures);

    {
        SCOPED_TRACE("Stop All");
        ASSERT_TRUE(p.Choose(CVistaneDoc::ID_STOP_ALL));
        ASSERT_TRUE(p.Idle()) << "the stop never completed";
        EXPECT_EQ(p.Commands(), kStopped);
        EXPECT_TRUE(s.Shows(columns, nothing, why)) << why;
    }
    playAll("second Play All", pictures);

    // The last stream's cell takes the spare stream; playback starts again by itself.
    const size_t changed = count - clips - 1;
    std::vector<CellView> configured = pictures;
    configured[changed] = CellView::Picture(kSwapColour);
    {
        SCOPED_TRACE("Configure Display");
        ASSERT_TRUE(s.ConfigureCell(int(changed) % columns, int(changed) / columns, base + "/swap"));
        ASSERT_TRUE(p.Idle()) << "the restart never completed";
        EXPECT_EQ(p.Commands(), kPlaying);
        EXPECT_TRUE(p.Doc()->IsModified());
        EXPECT_TRUE(s.Shows(columns, configured, why)) << why;
    }
    playAll("Play All while playing", configured);

    const std::wstring saved = p.Folder().File("saved.zovdisplay");
    {
        SCOPED_TRACE("Save As");
        p.hooks.fileAnswers.push_back(saved);
        ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE_AS));
        EXPECT_TRUE(std::filesystem::exists(ZRN_WideToUtf8(saved)));
        EXPECT_FALSE(p.Doc()->IsModified());
        EXPECT_EQ(p.Commands(), kPlaying);
        EXPECT_TRUE(s.Shows(columns, configured, why)) << why;
    }
    {
        SCOPED_TRACE("New");
        ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_NEW));
        ASSERT_TRUE(p.Idle());
        EXPECT_EQ(p.Commands(), kEmpty);
        EXPECT_TRUE(s.Shows(2, std::vector<CellView>(4), why)) << why;
    }
    {
        SCOPED_TRACE("Recent File");
        const std::vector<QString> recent = p.RecentFileItems();
        ASSERT_EQ(recent.size(), 2u);
        EXPECT_TRUE(recent[0].endsWith(QStringLiteral("saved.zovdisplay"))) << recent[0].toStdString();
        EXPECT_TRUE(recent[1].endsWith(QStringLiteral("first.zovdisplay"))) << recent[1].toStdString();
        ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_MRU_FIRST));
        EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("saved.zovdisplay - ZOV Vistane"));
        EXPECT_EQ(p.Commands(), kStopped);
        EXPECT_TRUE(s.Shows(columns, nothing, why)) << why;
    }
    playAll("Play All of the recent file", configured);
    EXPECT_TRUE(p.hooks.boxes.empty()) << ZRN_WideToUtf8(p.hooks.boxes.front().text);
}

TEST(VistaneScenarioScreenE2e, FourCellsPlayStopConfigureSaveNewRecentFile) { PlayStopConfigureSaveNewRecent(2, 2); }

TEST(VistaneScenarioScreenE2e, SixteenCellsPlayStopConfigureSaveNewRecentFile) { PlayStopConfigureSaveNewRecent(4, 4); }

// A display file that plays on open, started with the program: playback starts once the open has
// finished, and the commands stay usable after it.
TEST(VistaneScenarioScreenE2e, AFileThatPlaysOnOpen) {
    VistaneScenario s;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    const std::vector<std::string> clips = {s.Clip(kColours[0]), s.Clip(kColours[1])};
    ASSERT_FALSE(clips[0].empty() || clips[1].empty());
    const std::vector<CellView> pictures = {CellView::Picture(kColours[0]), CellView::Picture(kColours[1])};
    VistaneProgram& p = s.program;
    ASSERT_TRUE(p.Start({QString::fromStdWString(s.WriteDisplay("autoplay.zovdisplay", 2, 1, clips, true))}));
    std::string why;
    // The start is posted by the open, which has ended by now.
    ASSERT_TRUE(Until([&] { return p.Commands() == kPlaying; }, 20000)) << p.Commands();
    EXPECT_TRUE(s.Shows(2, pictures, why)) << why;
    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_STOP_ALL));
    ASSERT_TRUE(p.Idle());
    EXPECT_EQ(p.Commands(), kStopped);
    EXPECT_TRUE(s.Shows(2, std::vector<CellView>(2), why)) << why;
    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
    ASSERT_TRUE(p.Idle());
    EXPECT_EQ(p.Commands(), kPlaying);
    EXPECT_TRUE(s.Shows(2, pictures, why)) << why;
}

// A stream whose server goes away while it plays and comes back: its cell shows the error icon in
// place of its last picture while the others play on, the commands stay usable, and the stream
// plays again by itself.
TEST(VistaneFaultsScreenE2e, AStreamThatGoesAwayAndComesBack) {
    VistaneScenario s;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    const std::string gone = std::string("/gone=") + kColours[0];
    auto going = std::make_unique<PipedPeerProcess>();
    const int goingPort = going->StartRtspServer({"--fps", "10", "--ball", gone}, 600);
    ASSERT_GT(goingPort, 0);
    PipedPeerProcess staying;
    const int port = staying.StartRtspServer(
        {"--fps", "10", "--ball", std::string("/a=") + kColours[1], "--ball", std::string("/b=") + kColours[2] + ",h264"}, 600);
    ASSERT_GT(port, 0);
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(port);
    const std::string clip = s.Clip(kColours[3]);
    ASSERT_FALSE(clip.empty());
    const std::vector<std::string> urls = {"rtsp://127.0.0.1:" + std::to_string(goingPort) + "/gone", base + "/a",
                                           base + "/b", clip};
    std::vector<CellView> pictures;
    for (int i = 0; i < 4; ++i) pictures.push_back(CellView::Picture(kColours[i]));
    VistaneProgram& p = s.program;
    // A stream that stops is given up after twice the connect time-out: 2 s here instead of 5.
    ASSERT_TRUE(p.WriteProfile([](ZRN_Profile& profile) { return profile.WriteInt(L"Settings", L"RTSPConnectTimeout", 2); }));
    ASSERT_TRUE(p.Start({QString::fromStdWString(s.WriteDisplay("fault.zovdisplay", 2, 2, urls))}));
    std::string why;
    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
    ASSERT_TRUE(p.Idle());
    ASSERT_TRUE(s.Shows(2, pictures, why)) << why;
    EXPECT_TRUE(s.MovesAs({true, true, true}));

    going->Stop();
    going.reset();
    std::vector<CellView> lost = pictures;
    lost[0] = CellView::Error();
    EXPECT_TRUE(s.Shows(2, lost, why)) << why;
    EXPECT_TRUE(s.MovesAs({false, true, true}));
    EXPECT_EQ(p.Commands(), kPlaying);

    PipedPeerProcess back;
    ASSERT_EQ(back.StartRtspServer({"--fps", "10", "--port", std::to_string(goingPort), "--ball", gone}, 600), goingPort);
    EXPECT_TRUE(Until([&]() -> bool { return s.Moving(1)[0]; }, 30000)) << "the stream did not play again";
    EXPECT_TRUE(s.MovesAs({true, true, true}));
    EXPECT_EQ(p.Commands(), kPlaying);

    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_STOP_ALL));
    ASSERT_TRUE(p.Idle());
    EXPECT_EQ(p.Commands(), kStopped);
    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
    ASSERT_TRUE(p.Idle());
    EXPECT_TRUE(s.Shows(2, pictures, why)) << why;
}

// A cell whose URL no server answers shows the error icon while the others play, through Stop
// All, Play All and Configure Display.
TEST(VistaneFaultsScreenE2e, ACellThatNoServerAnswers) {
    VistaneScenario s;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--fps", "10", "--ball", std::string("/a=") + kColours[1], "--ball",
                                             std::string("/b=") + kColours[2], "--ball", std::string("/c=") + kColours[0]},
                                            600);
    ASSERT_GT(port, 0);
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(port);
    const int dead = ClosedPort();
    ASSERT_GT(dead, 0);
    const std::string clip = s.Clip(kColours[3]);
    ASSERT_FALSE(clip.empty());
    const std::vector<std::string> urls = {"rtsp://127.0.0.1:" + std::to_string(dead) + "/nobody", base + "/a",
                                           base + "/b", clip};
    std::vector<CellView> cells = {CellView::Error(), CellView::Picture(kColours[1]), CellView::Picture(kColours[2]),
                                   CellView::Picture(kColours[3])};
    VistaneProgram& p = s.program;
    ASSERT_TRUE(p.Start({QString::fromStdWString(s.WriteDisplay("dead.zovdisplay", 2, 2, urls))}));
    std::string why;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first Play All" : "Play All after Stop All");
        ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
        ASSERT_TRUE(p.Idle());
        EXPECT_EQ(p.Commands(), kPlaying);
        EXPECT_TRUE(s.Shows(2, cells, why)) << why;
        EXPECT_TRUE(Until(
            [&] {
                const std::vector<bool> moving = s.Moving(3);
                return moving[1] && moving[2];
            },
            30000))
            << "the streams that answer do not play";
        ASSERT_TRUE(p.Choose(CVistaneDoc::ID_STOP_ALL));
        ASSERT_TRUE(p.Idle());
        EXPECT_EQ(p.Commands(), kStopped);
    }
    // The cell given a stream that answers plays with the others.
    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
    ASSERT_TRUE(p.Idle());
    ASSERT_TRUE(s.ConfigureCell(0, 0, base + "/c"));
    ASSERT_TRUE(p.Idle());
    cells[0] = CellView::Picture(kColours[0]);
    EXPECT_EQ(p.Commands(), kPlaying);
    EXPECT_TRUE(s.Shows(2, cells, why)) << why;
}

// A cell whose URL has a port no stream can use fails alone, in the display file as opened and
// after Configure Display gave a playing cell one digit too many: that cell shows the error icon
// and the log says why, the other cells play, the commands act, and nothing speaks of memory.
TEST(VistaneFaultsScreenE2e, ACellWithAPortNoStreamCanUse) {
    VistaneScenario s;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    PipedPeerProcess server;
    const int port = server.StartRtspServer(
        {"--fps", "10", "--ball", std::string("/a=") + kColours[1], "--ball", std::string("/blue=") + kColours[2] + ",h264"},
        600);
    ASSERT_GT(port, 0);
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(port);
    const std::string clip = s.Clip(kColours[3]);
    ASSERT_FALSE(clip.empty());
    const std::vector<std::string> urls = {base + "/a", base + "/blue", clip, "rtsp://127.0.0.1:65536/x"};
    std::vector<CellView> cells = {CellView::Picture(kColours[1]), CellView::Picture(kColours[2]),
                                   CellView::Picture(kColours[3]), CellView::Error()};
    VistaneProgram& p = s.program;
    // The user's log of errors, in the program's data folder.
    ASSERT_TRUE(p.WriteProfile([](ZRN_Profile& profile) {
        return profile.WriteInt(L"Settings", L"LogFlags", int32_t(1) << ZRN_LOG_ERROR);
    }));
    const std::string logPath = p.Folder().Path() + "/data/ZOV/_ZOVVistaneLog1.txt";
    const auto logged = [&](const std::vector<std::string>& lines) {
        return Until(
            [&] {
                const std::string log = ReadBytes(logPath);
                for (const std::string& line : lines)
                    if (log.find(line) == std::string::npos) return false;
                return true;
            },
            20000);
    };
    ASSERT_TRUE(p.Start({QString::fromStdWString(s.WriteDisplay("port.zovdisplay", 2, 2, urls))}));
    EXPECT_EQ(p.Commands(), kStopped);
    std::string why;
    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
    ASSERT_TRUE(p.Idle());
    EXPECT_EQ(p.Commands(), kPlaying);
    EXPECT_TRUE(s.Shows(2, cells, why)) << why;
    EXPECT_TRUE(s.MovesAs({true, true})) << "the streams do not play";
    EXPECT_TRUE(logged({"RTSP - Cannot connect to video stream at URL 'rtsp://127.0.0.1:65536/x': the port 65536 lies "
                        "outside 1 to 65535",
                        "Display cell 1,1 - No video: ZRN_STATUS_INVALID_PARAMETER"}))
        << ReadBytes(logPath);

    // On the playing wall the second stream's port gets one digit too many; playback starts again.
    ASSERT_TRUE(s.ConfigureCell(1, 0, "rtsp://127.0.0.1:215540/blue"));
    ASSERT_TRUE(p.Idle());
    cells[1] = CellView::Error();
    EXPECT_EQ(p.Commands(), kPlaying);
    EXPECT_TRUE(s.Shows(2, cells, why)) << why;
    EXPECT_TRUE(Until([&]() -> bool { return s.Moving(1)[0]; }, 30000)) << "the stream left does not play";
    EXPECT_TRUE(logged({"RTSP - Cannot connect to video stream at URL 'rtsp://127.0.0.1:215540/blue': the port 215540 "
                        "lies outside 1 to 65535",
                        "Display cell 1,0 - No video: ZRN_STATUS_INVALID_PARAMETER"}))
        << ReadBytes(logPath);

    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_STOP_ALL));
    ASSERT_TRUE(p.Idle());
    EXPECT_EQ(p.Commands(), kStopped);
    EXPECT_EQ(ReadBytes(logPath).find("MALLOC"), std::string::npos) << ReadBytes(logPath);
    EXPECT_TRUE(p.hooks.boxes.empty()) << ZRN_WideToUtf8(p.hooks.boxes.front().text);
}
// Cells that fail for reasons only the server or the client knows, beside a stream whose password
// holds a '/': a stream the server does not have, and an IPv6 address the client cannot use. Each
// failing cell shows the error icon while the others play, and the log names the URL of each
// failure with its cause: the server's answer, told again at every new attempt, and the client's
// reason, told once with no attempt made. No part of the password is ever logged.
TEST(VistaneFaultsScreenE2e, ACellTheServerRefusesAndAnIpv6CellAreToldWithTheirUrls) {
    VistaneScenario s;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--fps", "10", "--ball", std::string("/a=") + kColours[1]}, 600);
    ASSERT_GT(port, 0);
    PipedPeerProcess secured;
    const int securedPort = secured.StartRtspServer(
        {"--auth", "digest", "--user", "viewer:pa/ss", "--fps", "10", "--ball", std::string("/b=") + kColours[2]}, 600);
    ASSERT_GT(securedPort, 0);
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(port);
    const std::string ipv6 = "rtsp://[::1]:" + std::to_string(port) + "/a";
    const std::string securedUrl = "rtsp://127.0.0.1:" + std::to_string(securedPort) + "/b";
    const std::vector<std::string> urls = {base + "/nosuch", base + "/a", ipv6,
                                           "rtsp://viewer:pa/ss@" + securedUrl.substr(7)};
    const std::vector<CellView> cells = {CellView::Error(), CellView::Picture(kColours[1]), CellView::Error(),
                                         CellView::Picture(kColours[2])};
    VistaneProgram& p = s.program;
    // The user's log of errors and of the reconnections, in the program's data folder.
    ASSERT_TRUE(p.WriteProfile([](ZRN_Profile& profile) {
        return profile.WriteInt(L"Settings", L"LogFlags", (int32_t(1) << ZRN_LOG_ERROR) | (int32_t(1) << ZRN_LOG_INFO));
    }));
    const std::string logPath = p.Folder().Path() + "/data/ZOV/_ZOVVistaneLog1.txt";
    const auto count = [](const std::string& log, const std::string& line) {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    const std::string refused = "RTSP - The server at '" + base + "/nosuch' refused the stream (DESCRIBE answered 404 Not Found)";
    const std::string notUsable = "RTSP - Cannot connect to video stream at URL '" + ipv6 +
                                  "': its host [::1] is an IPv6 address, and the client speaks IPv4 only";
    ASSERT_TRUE(p.Start({QString::fromStdWString(s.WriteDisplay("refused.zovdisplay", 2, 2, urls))}));
    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
    ASSERT_TRUE(p.Idle());
    EXPECT_EQ(p.Commands(), kPlaying);
    std::string why;
    EXPECT_TRUE(s.Shows(2, cells, why)) << why;
    EXPECT_TRUE(s.MovesAs({false, true, false, true})) << "the streams that play do not move";
    std::string log;
    EXPECT_TRUE(Until(
        [&] {
            log = ReadBytes(logPath);
            return count(log, refused) >= 2 &&
                   count(log, "RTSP - Reconnecting to video stream at URL '" + base + "/nosuch'") >= 1 &&
                   count(log, "Display cell 0,0 - No video: ZRN_STATUS_VIDEO_NOT_AVAILABLE") == 1 &&
                   count(log, notUsable) == 1 && count(log, "Display cell 0,1 - No video: ZRN_STATUS_INVALID_PARAMETER") == 1 &&
                   count(log, "RTSP - Connected to video stream at URL '" + securedUrl + "'") == 1;
        },
        30000))
        << "the log holds:\n" << log;
    // Meanwhile the IPv6 cell was refused once and never tried.
    EXPECT_EQ(count(log, notUsable), 1u) << log;
    EXPECT_EQ(count(log, "[::1]:"), 1u) << log;
    EXPECT_EQ(count(log, "cannot be resolved"), 0u) << log;
    ASSERT_TRUE(p.Choose(CVistaneDoc::ID_STOP_ALL));
    ASSERT_TRUE(p.Idle());
    // Every RTSP failure names its URL.
    log = ReadBytes(logPath);
    for (size_t from = 0, end; from < log.size(); from = end + 1) {
        end = log.find('\n', from);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(from, end - from);
        if (line.find("RTSP - ") != std::string::npos && line.compare(0, 6, "Error ") == 0) {
            EXPECT_NE(line.find("rtsp://"), std::string::npos) << line;
        }
    }
    for (const char* secret : {"pa/ss", "ss@", "viewer:pa"}) EXPECT_EQ(log.find(secret), std::string::npos) << log;
    EXPECT_TRUE(p.hooks.boxes.empty()) << ZRN_WideToUtf8(p.hooks.boxes.front().text);
}
}  // namespace
