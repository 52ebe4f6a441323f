// The File menu's recent files of the display program, through its own start-up: the last ten
// opened or saved, newest first, kept across starts; an entry that is gone, does not read or is no
// regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <vector>
#include "app/RecentFileList.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/os/Profile.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace {
// A display file of a grid whose cells name clips that do not exist (nothing to play, nothing
// to wait for).
std::wstring WriteDisplay(const VistaneProgram& p, const std::string& name, int columns) {
    std::string view = "<matrix>" + std::to_string(columns) + ",1</matrix>";
    for (int c = 0; c < columns; ++c) view += Element(c, 0, p.Folder().Path() + "/none" + std::to_string(c) + ".mp4");
    const std::wstring path = p.Folder().File(name.c_str());
    TempFolder::WriteAll(path, DisplayFile("", view));
    return path;
}

std::vector<QString> MenuItems(const std::vector<std::wstring>& newestFirst) {
    std::vector<QString> items;
    for (size_t i = 0; i < newestFirst.size(); ++i)
        items.push_back((i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("1&0 ")) +
                        QString::fromStdWString(ZRN_RecentFileList::GetDisplayName(newestFirst[i])));
    return items;
}

TEST(VistaneRecentFilesGui, TheLastTenOpenedOrSavedNewestFirstAcrossStarts) {
    VistaneProgram p;
    std::vector<std::wstring> files;
    for (int i = 0; i < 12; ++i) files.push_back(WriteDisplay(p, "d" + std::to_string(10 + i) + ".zovdisplay", 1));
    ASSERT_TRUE(p.Start());
    // Nothing yet: the menu's own grey item.
    EXPECT_TRUE(p.RecentFileItems().empty());
    QAction* placeholder = p.Command(CMainFrame::ID_FILE_MRU_FIRST);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Recent File"));
    EXPECT_FALSE(placeholder->isEnabled());
    p.hooks.fileAnswers.push_back(files[0]);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_OPEN));
    EXPECT_EQ(p.RecentFileItems(), MenuItems({files[0]}));
    p.Exit();

    // Nine more left by earlier runs (the newest first), then one opened and one saved.
    ASSERT_TRUE(p.WriteProfile([&](ZRN_Profile& profile) {
        ZRN_Status st = ZRN_STATUS_OK;
        for (int i = 1; i <= 9 && st == ZRN_STATUS_OK; ++i)
            st = profile.WriteString(ZRN_RecentFileList::SECTION, L"File" + std::to_wstring(i), files[size_t(10 - i)]);
        return st;
    }));
    ASSERT_TRUE(p.Start());
    p.hooks.fileAnswers.push_back(files[10]);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_OPEN));
    p.hooks.fileAnswers.push_back(files[11]);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE_AS));
    const std::vector<std::wstring> newest(files.rbegin(), files.rbegin() + 10);
    EXPECT_EQ(p.RecentFileItems(), MenuItems(newest));

    p.Exit();
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.RecentFileItems(), MenuItems(newest));
    // The fifth entry opens and comes first.
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_MRU_FIRST + 4));
    EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("d17.zovdisplay - ZOV Vistane"));
    std::vector<std::wstring> moved = newest;
    moved.erase(moved.begin() + 4);
    moved.insert(moved.begin(), files[7]);
    EXPECT_EQ(p.RecentFileItems(), MenuItems(moved));
    EXPECT_TRUE(p.hooks.boxes.empty());
}

TEST(VistaneRecentFilesGui, AnEntryThatIsGoneOrDoesNotReadIsTakenOut) {
    VistaneProgram p;
    const std::wstring gone = WriteDisplay(p, "gone.zovdisplay", 1);
    const std::wstring broken = WriteDisplay(p, "broken.zovdisplay", 1);
    const std::wstring shown = WriteDisplay(p, "shown.zovdisplay", 2);
    ASSERT_TRUE(p.Start({QString::fromStdWString(gone)}));
    p.hooks.fileAnswers.push_back(broken);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_OPEN));
    p.hooks.fileAnswers.push_back(shown);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_OPEN));
    ASSERT_EQ(p.RecentFileItems(), MenuItems({shown, broken, gone}));
    const PlaybackCommands shownCommands = p.Commands();
    EXPECT_EQ(shownCommands, (PlaybackCommands{true, false, true}));

    // Gone: a box that says so, and the display shown stays as it is.
    std::filesystem::remove(ZRN_WideToUtf8(gone));
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_MRU_FIRST + 2));
    ASSERT_EQ(p.hooks.boxes.size(), 1u);
    EXPECT_NE(p.hooks.boxes[0].text.find(gone), std::wstring::npos);
    EXPECT_NE(p.hooks.boxes[0].text.find(L"no longer exists"), std::wstring::npos);
    EXPECT_EQ(p.RecentFileItems(), MenuItems({shown, broken}));
    EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("shown.zovdisplay - ZOV Vistane"));
    EXPECT_EQ(p.Doc()->GetView().columns, 2);
    EXPECT_EQ(p.Doc()->GetView().elements.size(), 2u);
    EXPECT_EQ(p.Commands(), shownCommands);

    // A file that went between the open dialog and the open: the same.
    p.hooks.fileAnswers.push_back(gone);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_OPEN));
    ASSERT_EQ(p.hooks.boxes.size(), 2u);
    EXPECT_NE(p.hooks.boxes[1].text.find(L"Failed to open the display file " + gone), std::wstring::npos);
    EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("shown.zovdisplay - ZOV Vistane"));
    EXPECT_EQ(p.Doc()->GetView().elements.size(), 2u);
    EXPECT_EQ(p.Commands(), shownCommands);

    // No longer a display file: its box, taken out, and a new display in place of the one shown,
    // so that a save cannot write the empty read over the file shown before.
    TempFolder::WriteAll(broken, "not a display file");
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_MRU_FIRST + 1));
    ASSERT_EQ(p.hooks.boxes.size(), 3u);
    EXPECT_NE(p.hooks.boxes[2].text.find(L"Failed to open the display file " + broken), std::wstring::npos);
    EXPECT_EQ(p.RecentFileItems(), MenuItems({shown}));
    EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("ZOV Vistane"));
    // The last one gone: the menu's own grey item again.
    std::filesystem::remove(ZRN_WideToUtf8(shown));
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_MRU_FIRST));
    EXPECT_TRUE(p.RecentFileItems().empty());
    QAction* placeholder = p.Command(CMainFrame::ID_FILE_MRU_FIRST);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Recent File"));
    EXPECT_FALSE(placeholder->isEnabled());
    EXPECT_FALSE(p.Doc()->IsModified());
    EXPECT_EQ(p.Commands(), (PlaybackCommands{false, false, true}));
}
// A recent entry that became a named pipe (or one chosen with File > Open): the box says what it
// is, in what the display program has (no device log), the log line names the file and why, and
// the display shown stays as it is.
TEST(VistaneRecentFilesGui, AnEntryThatIsNoRegularFileIsToldForWhatItIs) {
    VistaneProgram p;
    const std::wstring shown = WriteDisplay(p, "shown.zovdisplay", 2);
    const std::wstring pipe = WriteDisplay(p, "pipe.zovdisplay", 1);
    ASSERT_TRUE(p.WriteProfile([](ZRN_Profile& profile) {
        return profile.WriteInt(L"Settings", L"LogFlags", int32_t(1) << ZRN_LOG_ERROR);
    }));
    ASSERT_TRUE(p.Start({QString::fromStdWString(pipe)}));
    p.hooks.fileAnswers.push_back(shown);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_OPEN));
    ASSERT_EQ(p.RecentFileItems(), MenuItems({shown, pipe}));
    const PlaybackCommands shownCommands = p.Commands();
    std::filesystem::remove(ZRN_WideToUtf8(pipe));
    ASSERT_EQ(mkfifo(ZRN_WideToUtf8(pipe).c_str(), 0600), 0);

    for (const bool recent : {true, false}) {
        SCOPED_TRACE(recent ? "the recent entry" : "File > Open");
        p.hooks.boxes.clear();
        if (recent) {
            ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_MRU_FIRST + 1));
        } else {
            p.hooks.fileAnswers.push_back(pipe);
            ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_OPEN));
        }
        ASSERT_EQ(p.hooks.boxes.size(), 1u);
        const std::wstring& text = p.hooks.boxes[0].text;
        const std::string shownText = ZRN_WideToUtf8(text);
        EXPECT_EQ(text.rfind(L"Failed to open the display file " + pipe + L":\n\nIt is a named pipe (FIFO), not a regular file", 0), 0u)
            << shownText;
        EXPECT_NE(text.find(L"ZRN_STATUS_FILE_INVALID_OPERATION"), std::wstring::npos) << shownText;
        EXPECT_EQ(text.find(L"device log"), std::wstring::npos) << shownText;
        EXPECT_EQ(text.find(L"ZRN_STATUS_OPERATION_FAILED"), std::wstring::npos) << shownText;
        // The display shown stays, and so does its file's name.
        EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("shown.zovdisplay - ZOV Vistane"));
        EXPECT_EQ(p.Doc()->GetView().elements.size(), 2u);
        EXPECT_FALSE(p.Doc()->IsModified());
        EXPECT_EQ(p.Commands(), shownCommands);
        // What does not open is not offered again.
        EXPECT_EQ(p.RecentFileItems(), MenuItems({shown}));
    }
    // The log names the file and the reason, once for each open.
    const std::wstring logPath = ZRN_Utf8ToWide(p.Folder().Path() + "/data/ZOV/_ZOVVistaneLog1.txt");
    const std::string line = "Failed to open the display file '" + ZRN_WideToUtf8(pipe) + "' (it is a named pipe, not a regular file)";
    std::string log;
    const auto lines = [&] {
        log = TempFolder::ReadAll(logPath);
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
        return count;
    };
    EXPECT_TRUE(Until([&] { return lines() == 2; }, 20000)) << log;
}
}  // namespace
