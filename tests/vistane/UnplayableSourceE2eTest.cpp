// Cells whose source cannot be played, in a display file that plays on open, started with the
// program: each such cell shows the error icon while the pipeline plays, the program's log says
// which cell failed and why, and a "file" URL of a local clip plays as the clip does.
#include <gtest/gtest.h>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "display/DisplayTestSupport.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace unplayable_e2e {

const QColor kClipColour(0x20, 0xe0, 0x20);
const QColor kErrorRed(0xD0, 0x20, 0x20);

bool Near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Where a cell of a 2 x 2 grid lies in the video window.
QRect Cell(const QSize& window, int column, int row) {
    const int width = (window.width() + 1) / 2, height = (window.height() + 1) / 2;
    const int x = column * width, y = row * height;
    return QRect(x, y, column == 1 ? window.width() - x : width, row == 1 ? window.height() - y : height);
}

// The error icon in the cell's top-left corner.
bool ShowsErrorIcon(const QImage& image, const QRect& cell) {
    for (int y = cell.y() + 4; y < cell.y() + 20; ++y)
        for (int x = cell.x() + 4; x < cell.x() + 20; ++x)
            if (image.rect().contains(x, y) && Near(image.pixelColor(x, y), kErrorRed, 40)) return true;
    return false;
}

// The clip's colour over most of the cell (points on a grid away from its borders).
bool ShowsColour(const QImage& image, const QRect& cell, const QColor& colour) {
    int matching = 0, points = 0;
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j) {
            const QPoint at(cell.x() + cell.width() * (15 * i) / 100, cell.y() + cell.height() * (15 * j) / 100);
            if (!image.rect().contains(at)) continue;
            ++points;
            if (Near(image.pixelColor(at), colour, 40)) ++matching;
        }
    return points > 0 && matching * 10 >= points * 9;
}

// The UTF-8 bytes of a path as a "file" URL: every byte but letters, digits, '/', '-', '.' and
// '_' as a %XX escape.
std::string FileUrl(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

struct CellCase {
    const char* what;
    std::string url;
    // The log line of the source's failure ("" for the cell that plays).
    std::string sourceLine;
};

TEST(VistaneUnplayableSourcesScreenE2e, EachCellThatCannotPlayShowsTheErrorIconAndTheLogSaysWhy) {
    VistaneProgram p;
    ASSERT_TRUE(ZrnOnX11()) << "the scenario reads its pictures off the X display of the test run";
    const std::string folder = p.Folder().Path();
    // A page of notes, as a user may pick by mistake (long enough for the libraries to offer it
    // as a picture of its characters).
    const std::string text = folder + "/notes.txt";
    {
        std::ofstream notes(text);
        for (int camera = 1; camera <= 24; ++camera)
            notes << "Camera " << camera << " moved to the north gate; check the focus on Monday.\n";
    }
    // 100 KB of noise named as a clip (always the same noise).
    const std::string noise = folder + "/noise.mp4";
    {
        std::mt19937 generator(20240611);
        std::string bytes(100 * 1024, '\0');
        for (char& b : bytes) b = static_cast<char>(generator() & 0xFF);
        std::ofstream(noise, std::ios::binary) << bytes;
    }
    // A clip in a folder whose name needs escapes in a URL; it plays from its plain path.
    const std::string clipFolder = folder + "/clips of Mérida 100%";
    const std::string clip = clipFolder + "/clip.mp4";
    ASSERT_EQ(std::system(("mkdir -p '" + clipFolder + "'").c_str()), 0);
    ASSERT_TRUE(MakeColorClip(clip, "0x20e020", 60.0, 10, "320x240")) << "the ffmpeg tool made no clip";
    const std::string missing = folder + "/missing.mp4";

    const std::vector<CellCase> cells = {
        {"a path that does not exist", missing,
         "VideoSourceFile - Failed to open file '" + missing + "': No such file or directory"},
        {"a text file", text, "VideoSourceFile - Failed to open file '" + text + "': The file is text, not video"},
        {"random bytes named .mp4", noise, "VideoSourceFile - Failed to open file '" + noise + "': Invalid data"},
        {"a file URL of the clip", FileUrl(clip), ""},
    };
    ASSERT_NE(cells[3].url.find("%20"), std::string::npos);
    ASSERT_NE(cells[3].url.find("%C3%A9"), std::string::npos);
    ASSERT_NE(cells[3].url.find("%25"), std::string::npos);

    std::string view = "<autoplay>true</autoplay><matrix>2,2</matrix>";
    for (size_t i = 0; i < cells.size(); ++i) view += Element(int(i) % 2, int(i) / 2, cells[i].url);
    const std::wstring display = p.Folder().File("unplayable.zovdisplay");
    TempFolder::WriteAll(display, DisplayFile("<window id=\"mainwindow\"><location>40,40,680,520</location>"
                                              "<maximized>false</maximized></window>",
                                              view));
    // The user's log of errors, in the program's data folder.
    ASSERT_TRUE(p.WriteProfile([](ZRN_Profile& profile) {
        return profile.WriteInt(L"Settings", L"LogFlags", int32_t(1) << ZRN_LOG_ERROR);
    }));
    const std::string logPath = folder + "/data/ZOV/_ZOVVistaneLog1.txt";
    ASSERT_TRUE(p.Start({QString::fromStdWString(display)}));

    const PlaybackCommands playing{true, true, true};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "played on open" : "Play All after Stop All");
        ASSERT_TRUE(Until([&] { return p.Commands() == playing; }, 20000)) << p.Commands();
        std::string why;
        const bool shown = Until(
            [&] {
                const QImage screen = p.Screen();
                if (screen.isNull()) {
                    why = "the video window is not shown";
                    return false;
                }
                for (size_t i = 0; i < cells.size(); ++i) {
                    const QRect cell = Cell(screen.size(), int(i) % 2, int(i) / 2);
                    const bool plays = cells[i].sourceLine.empty();
                    const bool icon = ShowsErrorIcon(screen, cell);
                    const bool picture = ShowsColour(screen, cell, kClipColour);
                    if (plays ? (icon || !picture) : (!icon || picture)) {
                        why = std::string("the cell of ") + cells[i].what + (icon ? " shows" : " does not show") +
                              " the error icon" + (picture ? " over the clip's picture" : "");
                        return false;
                    }
                }
                return true;
            },
            20000);
        EXPECT_TRUE(shown) << why;

        // Each cell that cannot play is named with its cause; the source says why in words.
        std::string log;
        const auto logged = [&] {
            log = ReadBytes(logPath);
            for (size_t i = 0; i < cells.size(); ++i) {
                if (cells[i].sourceLine.empty()) continue;
                const std::string cellLine = "Display cell " + std::to_string(i % 2) + "," + std::to_string(i / 2) +
                                             " - No video: ZRN_STATUS_FILE_OPEN_FAILED";
                size_t from = 0;
                for (int r = 0; r <= round; ++r) {
                    from = log.find(cellLine, from);
                    if (from == std::string::npos) return false;
                    ++from;
                }
                from = 0;
                for (int r = 0; r <= round; ++r) {
                    from = log.find(cells[i].sourceLine, from);
                    if (from == std::string::npos) return false;
                    ++from;
                }
            }
            return true;
        };
        EXPECT_TRUE(Until(logged, 20000)) << "the log holds:\n" << log;
        EXPECT_EQ(log.find("Display cell 1,1"), std::string::npos) << log;
        EXPECT_EQ(log.find("clip.mp4"), std::string::npos) << log;

        if (round == 0) {
            ASSERT_TRUE(p.Choose(CVistaneDoc::ID_STOP_ALL));
            ASSERT_TRUE(p.Idle());
            ASSERT_TRUE(p.Choose(CVistaneDoc::ID_PLAY_ALL));
            ASSERT_TRUE(p.Idle());
        }
    }
    EXPECT_TRUE(p.hooks.boxes.empty()) << ZRN_WideToUtf8(p.hooks.boxes.front().text);
}

}  // namespace unplayable_e2e
