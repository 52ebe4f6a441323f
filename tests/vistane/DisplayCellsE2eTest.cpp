// Display files whose cells span several columns and rows, started with the program against the
// loopback RTSP server and a clip made by the ffmpeg tool: Configure Display keeps what the user
// did not change in the dialog, and cells that overlap are told, are not played where no part of
// the screen shows them, and every cell played is drawn where the file puts it.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QTest>
#include <string>
#include <vector>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "display/ConfigureVideoDisplayDialog.h"
#include "display/DisplayTestSupport.h"
#include "rtsp/PipedPeerProcess.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceFile.h"
#include "video/VideoSourceRTSP.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneScreenSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace display_cells_e2e {

// Backgrounds of the streams and the clip, far apart and far from black and the error icon's red.
const char kFirst[] = "2020e0";
const char kSecond[] = "20e020";
const char kThird[] = "e0e020";
const char kClip[] = "e020e0";

const PlaybackCommands kPlaying{true, true, true};

// What an area of the grid shows: the picture of a colour, or nothing (black within its border).
struct Area {
    int column, row, columnSpan, rowSpan;
    std::string colour;  // empty: nothing
};

// Waits until every area of a grid shows what it should; what differed last otherwise.
bool Shows(VistaneProgram& p, int columns, int rows, const std::vector<Area>& areas, std::string& why) {
    return Until(
        [&] {
            const QImage screen = p.Screen();
            if (screen.isNull()) {
                why = "the video window is not shown";
                return false;
            }
            for (const Area& a : areas) {
                const QRect rect = GridCell(screen.size(), columns, rows, a.column, a.row, a.columnSpan, a.rowSpan);
                const QColor seen = DominantColour(screen, rect);
                const bool ok = a.colour.empty() ? ColourNear(seen, Qt::black, 40) && HasBorder(screen, rect) &&
                                                       !HasErrorIcon(screen, rect)
                                                 : ColourNear(seen, HexColour(a.colour), 40);
                if (!ok) {
                    why = "the area of cell " + std::to_string(a.column) + "," + std::to_string(a.row) + " shows " +
                          seen.name().toStdString() + ", expected " + (a.colour.empty() ? "nothing" : "#" + a.colour);
                    return false;
                }
            }
            return true;
        },
        20000);
}

// The cells of a display file as the program reads them.
std::vector<std::string> FileCells(const std::wstring& path) {
    CVistaneDoc doc;
    EXPECT_EQ(doc.ReadDisplayFile(path), ZRN_STATUS_OK);
    return DescribeCells(doc.GetView());
}

// The display file of a 3 x 3 grid of the cells given, in a window of 640 x 480 pixels.
std::wstring WriteGrid(VistaneProgram& p, const char* name, const std::string& cells, bool autoplay) {
    const std::wstring path = p.Folder().File(name);
    TempFolder::WriteAll(path, DisplayFile("<window id=\"mainwindow\"><location>40,40,680,520</location>"
                                           "<maximized>false</maximized></window>",
                                           std::string("<autoplay>") + (autoplay ? "true" : "false") +
                                               "</autoplay><matrix>3,3</matrix>" + cells));
    return path;
}

// Configure Display, OK with nothing changed, Save: the spans stay, on the screen and in the file,
// and the transport box, which shows that the cells differ, changes none of them; its click sets
// them all.
TEST(VistaneDisplayCellsScreenE2e, ConfigureKeepsTheSpansAndTransportsTheUserDidNotChange) {
    VistaneProgram p;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--fps", "10", "--ball", std::string("/first=") + kFirst, "--ball",
                                             std::string("/second=") + kSecond, "--ball",
                                             std::string("/third=") + kThird + ",h264"},
                                            600);
    ASSERT_GT(port, 0);
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(port);
    // Every cell of the grid under one of three spans; only the first streams over TCP.
    const std::wstring path =
        WriteGrid(p, "spans.zovdisplay",
                  Element(0, 0, base + "/first", 2, 2, true) + Element(2, 0, base + "/second", 1, 2) +
                      Element(0, 2, base + "/third", 3, 1),
                  true);
    const std::vector<std::string> opened = FileCells(path);
    ASSERT_EQ(opened.size(), 3u);
    const std::vector<Area> spans = {{0, 0, 2, 2, kFirst}, {2, 0, 1, 2, kSecond}, {0, 2, 3, 1, kThird}};
    ASSERT_TRUE(p.Start({QString::fromStdWString(path)}));
    std::string why;
    ASSERT_TRUE(Until([&] { return p.Commands() == kPlaying; }, 20000)) << p.Commands();
    EXPECT_TRUE(Shows(p, 3, 3, spans, why)) << why;

    Qt::CheckState shown = Qt::Unchecked;
    ASSERT_TRUE(ConfigureInDialog(p, [&](ZRN_ConfigureVideoDisplayDialog& dialog) {
        auto* box = dialog.GetDlgItemAs<QCheckBox>(ZRN_ConfigureVideoDisplayDialog::IDC_STREAM_TCP);
        if (box) shown = box->checkState();
        return box != nullptr;
    }));
    EXPECT_EQ(shown, Qt::PartiallyChecked);
    ASSERT_TRUE(p.Idle());
    EXPECT_EQ(p.Commands(), kPlaying);
    EXPECT_TRUE(Shows(p, 3, 3, spans, why)) << why;
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
    EXPECT_FALSE(p.Doc()->IsModified());
    EXPECT_EQ(FileCells(path), opened);

    // A click on the box: every cell streams over TCP, and keeps its span.
    ASSERT_TRUE(ConfigureInDialog(p, [&](ZRN_ConfigureVideoDisplayDialog& dialog) {
        auto* box = dialog.GetDlgItemAs<QCheckBox>(ZRN_ConfigureVideoDisplayDialog::IDC_STREAM_TCP);
        if (!box) return false;
        ClickCheckBox(box);
        shown = box->checkState();
        return true;
    }));
    EXPECT_EQ(shown, Qt::Checked);
    ASSERT_TRUE(p.Idle());
    EXPECT_TRUE(Shows(p, 3, 3, spans, why)) << why;
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
    std::vector<std::string> overTcp = opened;
    for (std::string& cell : overTcp) cell.replace(cell.size() - 4, 4, " tcp");
    EXPECT_EQ(FileCells(path), overTcp);
    EXPECT_TRUE(p.hooks.boxes.empty()) << ZRN_WideToUtf8(p.hooks.boxes.front().text);
}

// A cell under another cell's span is named in the log, opens no stream, and shows nowhere; the
// cells around it play where the file puts them, through Stop All and Play All.
TEST(VistaneDisplayCellsScreenE2e, CellsUnderAnotherCellsSpanAreToldAndNotPlayed) {
    VistaneProgram p;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--fps", "10", "--ball", std::string("/first=") + kFirst, "--ball",
                                             std::string("/second=") + kSecond, "--ball",
                                             std::string("/third=") + kThird},
                                            600);
    ASSERT_GT(port, 0);
    const std::string base = "rtsp://127.0.0.1:" + std::to_string(port);
    const std::string clip = p.Folder().Path() + "/clip.mp4";
    ASSERT_TRUE(MakeColorClip(clip, (std::string("0x") + kClip).c_str(), 30.0, 10, "320x240"))
        << "the ffmpeg tool made no clip";
    // The second stream stands at a cell under the first one's span, and so does the third,
    // which would span the lower right of the grid.
    const std::wstring path = WriteGrid(p, "overlap.zovdisplay",
                                        Element(0, 0, base + "/first", 2, 2) + Element(1, 1, base + "/second") +
                                            Element(2, 0, clip) + Element(1, 1, base + "/third", 2, 2),
                                        true);
    ASSERT_TRUE(p.WriteProfile([](ZRN_Profile& profile) {
        return profile.WriteInt(L"Settings", L"LogFlags", int32_t(1) << ZRN_LOG_ERROR);
    }));
    const std::string logPath = p.Folder().Path() + "/data/ZOV/_ZOVVistaneLog1.txt";
    ASSERT_TRUE(p.Start({QString::fromStdWString(path)}));
    const std::vector<Area> cells = {{0, 0, 2, 2, kFirst}, {2, 0, 1, 1, kClip}, {2, 1, 1, 1, ""},
                                     {0, 2, 1, 1, ""},     {1, 2, 1, 1, ""},    {2, 2, 1, 1, ""}};
    const std::string line = "Display cell 1,1 lies under cell 0,0, which spans 2,2: it is not shown or played";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "played on open" : "Play All after Stop All");
        std::string why;
        ASSERT_TRUE(Until([&] { return p.Commands() == kPlaying; }, 20000)) << p.Commands();
        EXPECT_TRUE(Shows(p, 3, 3, cells, why)) << why;
        int streams = 0, files = 0;
        ZRN_VideoPipeline* pipeline = p.Doc()->GetPipeline();
        for (size_t i = 0; i < pipeline->GetComponentCount(); ++i) {
            streams += dynamic_cast<ZRN_VideoSourceRTSP*>(pipeline->GetComponent(i)) ? 1 : 0;
            files += dynamic_cast<ZRN_VideoSourceFile*>(pipeline->GetComponent(i)) ? 1 : 0;
        }
        EXPECT_EQ(streams, 1);
        EXPECT_EQ(files, 1);
        // Told once, when the file opened: one line for each cell that is not shown.
        std::string log;
        EXPECT_TRUE(Until(
            [&] {
                log = ReadBytes(logPath);
                const size_t first = log.find(line);
                return first != std::string::npos && log.find(line, first + 1) != std::string::npos;
            },
            20000))
            << "the log holds:\n"
            << log;
        const size_t second = log.find(line, log.find(line) + 1);
        EXPECT_EQ(log.find(line, second + 1), std::string::npos) << log;
        if (round == 0) {
            ASSERT_TRUE(p.Choose(CVistaneDoc::ID_STOP_ALL));
            ASSERT_TRUE(p.Idle());
            ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
            ASSERT_TRUE(p.Idle());
        }
    }
    EXPECT_TRUE(p.hooks.boxes.empty()) << ZRN_WideToUtf8(p.hooks.boxes.front().text);
}

}  // namespace display_cells_e2e
