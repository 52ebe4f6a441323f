/*
 * Checks where per-user data and the running program are located. Each row sets HOME and
 * XDG_DATA_HOME to scoped values, asks for the data folder, then compares its path and its
 * permissions on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <string>
#include "core/ProgramFolders.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

// Keeps the permission bits without the file type. A path that cannot be read gives 0, which fails
// the comparison with 0700.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(OsProgramFolders, ApplicationDataFollowsXdgDataHome) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    struct Row { const char* xdg; std::string expected; };
    const Row rows[] = {
        {"/data/", temp.Path() + "/xdg/data/ZOV/"},     // absolute: used (trailing "/" dropped)
        {"relative/data", temp.Path() + "/home/.local/share/ZOV/"},  // relative: ignored
        {"", temp.Path() + "/home/.local/share/ZOV/"},  // empty: ignored
        {nullptr, temp.Path() + "/home/.local/share/ZOV/"},
    };
    ScopedEnv home("HOME", (temp.Path() + "/home").c_str());
    for (const auto& r : rows) {
        // Only an absolute value is moved under the temporary folder; the relative and empty ones
        // must reach the variable unchanged.
        const std::string xdg = r.xdg && r.xdg[0] == '/' ? temp.Path() + "/xdg" + r.xdg : (r.xdg ? r.xdg : "");
        ScopedEnv data("XDG_DATA_HOME", r.xdg ? xdg.c_str() : nullptr);
        std::wstring folder;
        ASSERT_EQ(OsGetApplicationDataFolder(folder), ZRN_STATUS_OK) << (r.xdg ? r.xdg : "(unset)");
        EXPECT_EQ(folder, std::wstring(r.expected.begin(), r.expected.end()));
        // Created for the user alone.
        EXPECT_EQ(ModeOf(r.expected), 0700u);
    }
}

TEST(OsProgramFolders, ProgramFolderIsTheFolderOfTheExecutable) {
    std::wstring folder;
    ASSERT_EQ(OsGetProgramFolder(folder), ZRN_STATUS_OK);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), L'/');
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_NE(folder.find(L"tests"), std::wstring::npos);
}
