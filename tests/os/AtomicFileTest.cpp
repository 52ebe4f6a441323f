#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include "core/TextUtf.h"
#include "platform/os/AtomicFile.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {
unsigned ModeOf(const std::wstring& path) {
    struct stat st;
    return stat(ZRN_WideToUtf8(path).c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}
}  // namespace

TEST(OsAtomicFile, ModesOfNewAndExistingFiles) {
    TempFolder dir;
    struct Case {
        const char* name;
        int existingMode;  // -1: no file yet
        uint32_t newMode;
        bool keep;
        unsigned expected;
    };
    const Case cases[] = {
        {"new/sub/layout.xml", -1, 0600, true, 0600},
        {"new644.xml", -1, 0644, true, 0644},
        {"kept.xml", 0644, 0600, true, 0644},
        {"forced.conf", 0644, 0600, false, 0600},
    };
    for (const auto& c : cases) {
        const std::wstring path = dir.File(c.name);
        if (c.existingMode >= 0) {
            TempFolder::WriteAll(path, "old");
            chmod(ZRN_WideToUtf8(path).c_str(), static_cast<mode_t>(c.existingMode));
        }
        const std::string content = std::string("content of ") + c.name;
        ASSERT_EQ(OsWriteFileAtomic(path, content.data(), content.size(), c.newMode, c.keep), ZRN_STATUS_OK) << c.name;
        EXPECT_EQ(TempFolder::ReadAll(path), content) << c.name;
        EXPECT_EQ(ModeOf(path), c.expected) << c.name;
    }
    EXPECT_EQ(ModeOf(dir.File("new/sub")) , 0700u);
    // Only the files themselves are left: no temporary files.
    size_t count = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        if (e.is_regular_file()) ++count;
    EXPECT_EQ(count, std::size(cases));
}

TEST(OsAtomicFile, AFileThatCannotBeReplacedIsLeftAsItWas) {
    LogCapture log;
    TempFolder dir;
    // A folder in the way of the file: the rename fails, the folder and its content stay.
    const std::wstring path = dir.File("taken");
    std::filesystem::create_directories(dir.Path() + "/taken/inner");
    EXPECT_EQ(OsWriteFileAtomic(path, "x", 1), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/taken/inner"));
    EXPECT_EQ(log.Count(L"Failed to write '"), 1u);
    // A file in the way of a folder.
    TempFolder::WriteAll(dir.File("plain"), "keep");
    EXPECT_EQ(OsWriteFileAtomic(dir.File("plain/child.xml"), "x", 1), ZRN_STATUS_FILE_OPEN_FAILED);
    EXPECT_EQ(TempFolder::ReadAll(dir.File("plain")), "keep");
    EXPECT_EQ(OsWriteFileAtomic(L"", "x", 1), ZRN_STATUS_INVALID_PARAMETER);
    size_t count = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        if (e.is_regular_file()) ++count;
    EXPECT_EQ(count, 1u);
}

TEST(OsAtomicFile, AFileItsOwnerMayNotWriteOrThatIsNoPlainFileIsNotReplaced) {
    LogCapture log;
    TempFolder dir;
    // A folder its user may write, holding a file the user made read-only. Run by root, the write
    // is made as another user (the file system's user id), since root may replace anything.
    const std::wstring locked = dir.File("locked.zovcfg");
    TempFolder::WriteAll(locked, "kept");
    chmod(ZRN_WideToUtf8(locked).c_str(), 0444);
    const bool root = geteuid() == 0;
    const uid_t other = 65534;
    if (root) {
        ASSERT_EQ(chown(dir.Path().c_str(), other, other), 0);
        ASSERT_EQ(chown(ZRN_WideToUtf8(locked).c_str(), other, other), 0);
    }
    int error = -1;
    if (root) setfsuid(other);
    const ZRN_Status lockedStatus = OsWriteFileAtomic(locked, "new", 3, 0600, true, &error);
    if (root) setfsuid(0);
    EXPECT_EQ(lockedStatus, ZRN_STATUS_FILE_OPEN_FAILED);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(TempFolder::ReadAll(locked), "kept");
    EXPECT_EQ(log.Count(L"Failed to replace '" + locked + L"' (Permission denied)"), 1u);

    // A pipe where the file would go stays a pipe.
    const std::wstring pipe = dir.File("pipe.zovcfg");
    ASSERT_EQ(mkfifo(ZRN_WideToUtf8(pipe).c_str(), 0600), 0);
    EXPECT_EQ(OsWriteFileAtomic(pipe, "new", 3, 0600, true, &error), ZRN_STATUS_FILE_OPEN_FAILED);
    EXPECT_EQ(error, EPERM);
    struct stat st;
    ASSERT_EQ(lstat(ZRN_WideToUtf8(pipe).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A disk that takes no more than a few bytes: the old file stays, the reason comes back.
    const std::wstring full = dir.File("full.conf");
    TempFolder::WriteAll(full, "old");
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = was;
    limited.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const ZRN_Status fullStatus = OsWriteFileAtomic(full, "more than eight bytes", 21, 0600, true, &error);
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(fullStatus, ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(TempFolder::ReadAll(full), "old");
    size_t count = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        if (e.is_regular_file()) ++count;
    EXPECT_EQ(count, 2u);
}
