#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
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

namespace {
// A process that makes a temporary file of a save of the file and writes it, as a save does up to
// its rename, and then waits for its end: killed, it leaves the file as a save killed between its
// write and its rename does. The file's name, empty when it could not be made.
struct SaveInProgress {
    pid_t pid = -1;
    std::string name;

    explicit SaveInProgress(const std::string& target) {
        int made[2], end[2];
        if (pipe(made) != 0) return;
        if (pipe(end) != 0) {
            close(made[0]);
            close(made[1]);
            return;
        }
        std::string temp = target + ".XXXXXX";
        pid = fork();
        if (pid == 0) {
            const int fd = mkstemp(temp.data());
            if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(fd, "half", 4) != 4) _exit(1);
            if (write(made[1], temp.c_str(), temp.size()) < 0) _exit(1);
            close(made[1]);
            char byte;
            while (read(end[0], &byte, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(made[1]);
        close(end[0]);
        m_end = end[1];
        char buffer[4096];
        ssize_t n;
        while ((n = read(made[0], buffer, sizeof buffer)) < 0 && errno == EINTR) {
        }
        close(made[0]);
        if (n > 0) name = std::filesystem::path(std::string(buffer, size_t(n))).filename().string();
    }
    void Kill() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~SaveInProgress() {
        if (m_end >= 0) close(m_end);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }

private:
    int m_end = -1;
};
}  // namespace

// Saves killed between their write and their rename left their temporary files beside the file: the
// next save of that file removes them, and nothing else: not a save's that still runs, not a file
// whose name only looks like one, not another file's, not a link or a folder of that name, not
// another user's.
TEST(OsAtomicFile, TheTemporaryFilesOfKilledSavesGoAndNothingElse) {
    LogCapture log;
    TempFolder dir;
    const std::string target = dir.Path() + "/wall.zovdisplay";
    TempFolder::WriteAll(ZRN_Utf8ToWide(target), "old");
    SaveInProgress killed(target), killedToo(target), running(target);
    ASSERT_FALSE(killed.name.empty());
    ASSERT_FALSE(killedToo.name.empty());
    ASSERT_FALSE(running.name.empty());
    killed.Kill();
    killedToo.Kill();
    const char* kept[] = {"wall.zovdisplay.bak", "wall.zovdisplay.Ab12c", "wall.zovdisplay.Ab12cd3", "wall.zovdisplay.Ab-12c",
                          "wall.zovdisplay.Ab12c.", "wall.zovdisplayQAb12cd", "hall.zovdisplay.Ab12cd"};
    for (const char* name : kept) TempFolder::WriteAll(dir.File(name), name);
    // A link and a folder of a temporary file's name; a file of another user.
    ASSERT_EQ(symlink((dir.Path() + "/wall.zovdisplay.bak").c_str(), (dir.Path() + "/wall.zovdisplay.Link01").c_str()), 0);
    std::filesystem::create_directories(dir.Path() + "/wall.zovdisplay.Fold01/inner");
    if (geteuid() == 0) {
        TempFolder::WriteAll(dir.File("wall.zovdisplay.Other1"), "other");
        ASSERT_EQ(chown((dir.Path() + "/wall.zovdisplay.Other1").c_str(), 65534, 65534), 0);
    }

    ASSERT_EQ(OsWriteFileAtomic(ZRN_Utf8ToWide(target), "new", 3), ZRN_STATUS_OK);
    EXPECT_EQ(TempFolder::ReadAll(ZRN_Utf8ToWide(target)), "new");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/" + killed.name));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/" + killedToo.name));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/" + running.name));
    for (const char* name : kept) EXPECT_EQ(TempFolder::ReadAll(dir.File(name)), name);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() + "/wall.zovdisplay.Link01"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/wall.zovdisplay.Fold01/inner"));
    if (geteuid() == 0) {
        EXPECT_EQ(TempFolder::ReadAll(dir.File("wall.zovdisplay.Other1")), "other");
    }
    EXPECT_EQ(log.Count(L"left beside '" + ZRN_Utf8ToWide(target) + L"' by a save that did not end"), 2u);

    // Once the running save is over too, the next save removes its file.
    running.Kill();
    ASSERT_EQ(OsWriteFileAtomic(ZRN_Utf8ToWide(target), "newer", 5), ZRN_STATUS_OK);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/" + running.name));
}

// Saves of one file side by side, in threads and processes: each one's clean-up leaves the
// temporary files of the others, so that every save succeeds.
TEST(OsAtomicFile, SavesOfOneFileSideBySideKeepEachOthersTemporaryFiles) {
    TempFolder dir;
    const std::wstring target = dir.File("busy.zovdisplay");
    const std::string content(64 * 1024, 'x');
    std::atomic<int> failed{0};
    const auto saves = [&] {
        for (int i = 0; i < 150; ++i)
            if (OsWriteFileAtomic(target, content.data(), content.size()) != ZRN_STATUS_OK) ++failed;
    };
    const pid_t other = fork();
    if (other == 0) {
        int failures = 0;
        for (int i = 0; i < 150; ++i)
            failures += OsWriteFileAtomic(target, content.data(), content.size()) != ZRN_STATUS_OK;
        _exit(failures == 0 ? 0 : 1);
    }
    ASSERT_GT(other, 0);
    std::thread a(saves), b(saves);
    a.join();
    b.join();
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's saves failed";
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(TempFolder::ReadAll(target), content);
    size_t count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) count += e.is_regular_file();
    EXPECT_EQ(count, 1u);
}
