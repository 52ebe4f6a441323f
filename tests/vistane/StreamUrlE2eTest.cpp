// Cells whose stream URLs hold an '@' in the path, followed by another loopback address, with and
// without a port, and passwords that hold what ends an authority, started with the program against
// the loopback RTSP server: every cell goes to the server its URL names and to no other, a listener
// at the address in the paths gets no connection, the log shows nothing before a URL's last '@',
// and Configure Display shows every password as circles.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "display/ConfigureVideoDisplayDialog.h"
#include "display/DisplayTestSupport.h"
#include "rtsp/PipedPeerProcess.h"
#include "support/OtherAddressListener.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneScreenSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace stream_url_e2e {

using zrntest::OtherAddressListener;

struct StreamCell {
    int column, row;
    std::string url;
    // What the log holds of the cell: a line with this text.
    std::string line;
};

TEST(VistaneStreamUrlE2e, EachCellGoesToTheServerItsUrlNamesAndNoPasswordGoesElsewhere) {
    VistaneProgram p;
    OtherAddressListener other;
    ASSERT_FALSE(other.Port().empty());
    const std::string at = "@127.0.0.2:" + other.Port();
    PipedPeerProcess server;
    const int port = server.StartRtspServer({"--fps", "10", "--auth", "basic", "--user", "viewer:Kq7-Vx3", "--user",
                                             "mixed:Kq7@:%Vx3", "--alias", "/live" + at + "/a=/h264", "--alias",
                                             "/live" + at + "/c=/h264"},
                                            600);
    ASSERT_GT(port, 0);
    const std::string server1 = "127.0.0.1:" + std::to_string(port);
    const std::string shown = "rtsp://..." + at;
    const std::vector<StreamCell> cells = {
        // The server and port before the path: it plays.
        {0, 0, "rtsp://viewer:Kq7-Vx3@" + server1 + "/live" + at + "/a",
         "RTSP - Connected to video stream at URL '" + shown + "/a'"},
        // An empty port: the default port of the same host, where no server listens.
        {1, 0, "rtsp://viewer:Kq7-Vx3@127.0.0.1:/live" + at + "/b",
         "RTSP - Connection to the server failed (Connection refused) at URL '" + shown + "/b'"},
        // A password with '@', ':' and '%' as they are: it plays.
        {0, 1, "rtsp://mixed:Kq7@:%Vx3@" + server1 + "/live" + at + "/c",
         "RTSP - Connected to video stream at URL '" + shown + "/c'"},
        // A password with a '/' as it is, before an empty port and such a path: its server cannot be
        // told, and nothing is tried.
        {1, 1, "rtsp://slash:Kq7/Vx3@127.0.0.1:/live" + at + "/d",
         "RTSP - Cannot connect to video stream at URL '" + shown + "/d': its user information cannot be told"},
    };
    std::string view = "<autoplay>true</autoplay><matrix>2,2</matrix>";
    for (const StreamCell& c : cells) view += Element(c.column, c.row, c.url);
    const std::wstring display = p.Folder().File("paths.zovdisplay");
    TempFolder::WriteAll(display, DisplayFile("<window id=\"mainwindow\"><location>40,40,680,520</location>"
                                              "<maximized>false</maximized></window>",
                                              view));
    // The log of errors, information and the developer's lines.
    ASSERT_TRUE(p.WriteProfile([](ZRN_Profile& profile) {
        return profile.WriteInt(L"Settings", L"LogFlags",
                                int32_t((1u << ZRN_LOG_ERROR) | (1u << ZRN_LOG_INFO) | (1u << ZRN_LOG_DEV)));
    }));
    const std::string logPath = p.Folder().Path() + "/data/ZOV/_ZOVVistaneLog1.txt";
    ASSERT_TRUE(p.Start({QString::fromStdWString(display)}));

    std::string log;
    const bool told = Until(
        [&] {
            log = ReadBytes(logPath);
            for (const StreamCell& c : cells)
                if (log.find(c.line) == std::string::npos) return false;
            return true;
        },
        30000);
    EXPECT_TRUE(told) << "the log holds:\n" << log;
    EXPECT_FALSE(other.Reached()) << "a cell connected to the address in its path";
    EXPECT_EQ(log.find("Kq7"), std::string::npos) << log;
    EXPECT_EQ(log.find("Vx3"), std::string::npos) << log;
    EXPECT_EQ(log.find(server1), std::string::npos) << log;

    // Configure Display shows each password as circles, and OK with nothing changed changes none. It
    // is offered once the start of the cells has ended.
    const PlaybackCommands playing{true, true, true};
    ASSERT_TRUE(Until([&] { return p.Commands() == playing; }, 20000)) << p.Commands();
    std::vector<std::wstring> texts;
    ASSERT_TRUE(ConfigureInDialog(p, [&](ZRN_ConfigureVideoDisplayDialog& dialog) {
        for (const StreamCell& c : cells) texts.push_back(dialog.GetList()->GetCellText(c.column + 1, c.row));
        return true;
    }));
    ASSERT_EQ(texts.size(), cells.size());
    const std::wstring circles7(7, L'\u25CF');
    EXPECT_EQ(texts[0],
              ZRN_Utf8ToWide("rtsp://viewer:") + circles7 + ZRN_Utf8ToWide("@" + server1 + "/live" + at + "/a"));
    EXPECT_EQ(texts[1], ZRN_Utf8ToWide("rtsp://viewer:") + circles7 + ZRN_Utf8ToWide("@127.0.0.1:/live" + at + "/b"));
    EXPECT_EQ(texts[2], ZRN_Utf8ToWide("rtsp://mixed:") + std::wstring(9, L'\u25CF') +
                            ZRN_Utf8ToWide("@" + server1 + "/live" + at + "/c"));
    for (const std::wstring& text : texts) {
        EXPECT_EQ(text.find(L"Kq7"), std::wstring::npos) << ZRN_WideToUtf8(text);
        EXPECT_EQ(text.find(L"Vx3"), std::wstring::npos) << ZRN_WideToUtf8(text);
    }
    ASSERT_TRUE(p.Idle());
    for (size_t i = 0; i < cells.size(); ++i) {
        std::wstring url;
        bool streamTcp = false;
        EXPECT_EQ(ConfigDisplay::GetElementUrl(cells[i].column, cells[i].row, p.Doc()->GetView(), url, streamTcp),
                  ZRN_STATUS_OK);
        EXPECT_EQ(ZRN_WideToUtf8(url), cells[i].url);
    }
    EXPECT_FALSE(other.Reached()) << "a cell connected to the address in its path";
    log = ReadBytes(logPath);
    EXPECT_EQ(log.find("Kq7"), std::string::npos) << log;
    EXPECT_EQ(log.find("Vx3"), std::string::npos) << log;
    EXPECT_TRUE(p.hooks.boxes.empty()) << ZRN_WideToUtf8(p.hooks.boxes.front().text);
}

}  // namespace stream_url_e2e
