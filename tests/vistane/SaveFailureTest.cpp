// A display file that cannot be saved, through the program's own start-up and its File menu: the
// file there stays as it was, and the box names the system's reason, in the words the controller
// uses for its own files.
#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "core/TextUtf.h"
#include "support/FileSizeLimit.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace {

TEST(VistaneSaveGui, ASaveThatFailsKeepsTheFileThereAndTheBoxNamesWhy) {
    VistaneProgram p;
    const std::wstring shown = p.Folder().File("shown.zovdisplay");
    TempFolder::WriteAll(shown, DisplayFile("", "<matrix>2,1</matrix>" + Element(0, 0, p.Folder().Path() + "/a.mp4") +
                                                     Element(1, 0, p.Folder().Path() + "/b.mp4")));
    const std::string old = TempFolder::ReadAll(shown);
    ASSERT_TRUE(p.Start({QString::fromStdWString(shown)}));
    ASSERT_EQ(p.Doc()->GetView().elements.size(), 2u);
    // A folder where the file would go.
    const std::wstring taken = p.Folder().File("taken.zovdisplay");
    std::filesystem::create_directories(ZRN_WideToUtf8(taken) + "/inside");

    struct Case {
        const char* what;
        int32_t command;
        std::wstring answer;  // of the save dialog; none for Save
        rlim_t disk;          // the bytes the disk takes; 0: no limit
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"a full disk", CMainFrame::ID_FILE_SAVE, L"", 100, L"File too large."},
        {"a folder in the way", CMainFrame::ID_FILE_SAVE_AS, taken, 0, L"Is a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.hooks.boxes.clear();
        if (!c.answer.empty()) p.hooks.fileAnswers.push_back(c.answer);
        {
            std::unique_ptr<FileSizeLimit> disk;
            if (c.disk) disk = std::make_unique<FileSizeLimit>(c.disk);
            ASSERT_TRUE(!disk || disk->IsSet());
            ASSERT_TRUE(p.Choose(c.command));
        }
        ASSERT_EQ(p.hooks.boxes.size(), 1u);
        const std::wstring& text = p.hooks.boxes[0].text;
        EXPECT_EQ(text.rfind(std::wstring(L"The display file could not be saved:\n\n") + c.reason, 0), 0u)
            << QString::fromStdWString(text).toStdString();
        EXPECT_EQ(TempFolder::ReadAll(shown), old);
        EXPECT_TRUE(std::filesystem::is_directory(ZRN_WideToUtf8(taken) + "/inside"));
        EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("shown.zovdisplay - ZOV Vistane"));
    }
    // Nothing else was left in the folder: no half-written file beside the one there.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(p.Folder().Path()))
        if (entry.is_regular_file()) ++files;
    EXPECT_EQ(files, 1u);
}

// Saves killed between their write and their rename (the program ended by the system) left their
// temporary files beside the display file: the next save removes them, and the user's files of
// names like theirs stay.
TEST(VistaneSaveGui, ASaveRemovesTheTemporaryFilesOfKilledSavesOfTheFile) {
    VistaneProgram p;
    const std::wstring wall = p.Folder().File("wall.zovdisplay");
    TempFolder::WriteAll(wall, DisplayFile("", "<matrix>2,1</matrix>" + Element(0, 0, p.Folder().Path() + "/a.mp4")));
    const std::string saved = TempFolder::ReadAll(wall);
    const std::string half = saved.substr(0, saved.size() / 2);
    for (const char* left : {"wall.zovdisplay.q7Rt2x", "wall.zovdisplay.A1b2C3"}) TempFolder::WriteAll(p.Folder().File(left), half);
    for (const char* own : {"wall.zovdisplay.bak", "wall.zovdisplay.old1", "other.zovdisplay.q7Rt2x"})
        TempFolder::WriteAll(p.Folder().File(own), own);
    ASSERT_TRUE(p.Start({QString::fromStdWString(wall)}));
    p.hooks.boxes.clear();
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
    EXPECT_TRUE(p.hooks.boxes.empty());
    EXPECT_FALSE(TempFolder::ReadAll(wall).empty());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(p.Folder().Path()))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other.zovdisplay.q7Rt2x", "wall.zovdisplay", "wall.zovdisplay.bak",
                                               "wall.zovdisplay.old1"}));
}

// Fills the file system that holds the folder: the last file written there takes every byte left.
bool FillFileSystem(const std::string& folder) {
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
    return errno == ENOSPC;
}

// The files of a folder that are no folders themselves, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A display file on a full file system and on a read-only one, and the file type's registration on
// a full one: the files there stay as they were, no temporary file is left beside them, and the
// reason is the system's own: the box names it for the display file, the command line for the registration.
// The file systems are small ones made in a mount namespace of the test's own (the test runs
// itself again there), which ends with the test and takes them with it.
TEST(VistaneSaveGui, AFullOrReadOnlyFileSystemKeepsTheFilesThereAndTellsWhy) {
    const char* inner = std::getenv("ZRN_VISTANE_SMALL_DISKS");
    if (!inner) {
        const char* unshare = geteuid() == 0 ? "unshare -m --propagation private" : "unshare -rm --propagation private";
        if (std::system((std::string(unshare) + " true >/dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << "mount namespaces cannot be made here (" << unshare << " fails)";
        TempFolder disks;
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string command = "timeout 280 " + std::string(unshare) + " env ZRN_VISTANE_SMALL_DISKS=" +
                                    disks.Path() + " " + self + " --gtest_filter=" + info->test_suite_name() + "." +
                                    info->name();
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(0, WEXITSTATUS(status)) << command;
        return;
    }
    // In the namespace: a full file system and a read-only one.
    const std::string full = std::string(inner) + "/full", readOnly = std::string(inner) + "/readonly";
    for (const std::string& folder : {full, readOnly}) {
        std::filesystem::create_directories(folder);
        ASSERT_EQ(mount("zrn-small-disk", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700"), 0) << folder;
    }
    VistaneProgram p;
    const std::string cells = "<matrix>2,1</matrix>" + Element(0, 0, p.Folder().Path() + "/a.mp4") +
                              Element(1, 0, p.Folder().Path() + "/b.mp4");
    const std::string old = DisplayFile("", cells);
    for (const std::string& folder : {full, readOnly}) TempFolder::WriteAll(ZRN_Utf8ToWide(folder + "/wall.zovdisplay"), old);
    // The registration's entries of an earlier run.
    const std::string data = full + "/data";
    std::filesystem::create_directories(data + "/mime/packages");
    std::filesystem::create_directories(data + "/applications");
    for (const char* entry : {CVistaneApp::MIME_FILE, CVistaneApp::DESKTOP_FILE})
        TempFolder::WriteAll(ZRN_Utf8ToWide(data + "/" + entry), std::string("the entry of an earlier run: ") + entry);
    ASSERT_TRUE(FillFileSystem(full));
    ASSERT_EQ(mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const std::vector<std::string> fullFiles = FilesIn(full), readOnlyFiles = FilesIn(readOnly);

    struct Case {
        const char* what;
        std::string folder;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"a full file system", full, L"No space left on device."},
        {"a read-only file system", readOnly, L"Read-only file system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring wall = ZRN_Utf8ToWide(c.folder + "/wall.zovdisplay");
        ASSERT_TRUE(p.Start({QString::fromStdWString(wall)}));
        ASSERT_EQ(p.Doc()->GetView().elements.size(), 2u);
        p.hooks.boxes.clear();
        ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
        ASSERT_EQ(p.hooks.boxes.size(), 1u);
        const std::wstring& text = p.hooks.boxes[0].text;
        EXPECT_EQ(text.rfind(std::wstring(L"The display file could not be saved:\n\n") + c.reason, 0), 0u)
            << QString::fromStdWString(text).toStdString();
        EXPECT_EQ(TempFolder::ReadAll(wall), old);
        EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("wall.zovdisplay - ZOV Vistane"));
        p.Exit();
    }

    // The registration, as it is run from a command line: the log is on the full disk too, and the
    // reason is told on the command line.
    QProcess registration;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(p.Folder().Path() + "/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    registration.setProcessEnvironment(env);
    registration.start(QStringLiteral(ZRN_VISTANE_PROGRAM), {QStringLiteral("-Register")});
    ASSERT_TRUE(registration.waitForFinished(60000));
    const std::string told = registration.readAllStandardError().toStdString();
    EXPECT_NE(told.find(data + "/" + CVistaneApp::MIME_FILE + " was not written: No space left on device"), std::string::npos)
        << told;
    for (const char* entry : {CVistaneApp::MIME_FILE, CVistaneApp::DESKTOP_FILE})
        EXPECT_EQ(TempFolder::ReadAll(ZRN_Utf8ToWide(data + "/" + entry)), std::string("the entry of an earlier run: ") + entry);
    // Nothing was left beside the files.
    EXPECT_EQ(FilesIn(full), fullFiles);
    EXPECT_EQ(FilesIn(readOnly), readOnlyFiles);
}

}  // namespace
