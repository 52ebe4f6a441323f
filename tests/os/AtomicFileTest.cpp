#include <gtest/gtest.h>
#include <sys/stat.h>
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
