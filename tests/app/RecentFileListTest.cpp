// The list of recent files: its order and length, its place in the profile, its menu names.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "app/RecentFileList.h"
#include "platform/os/Profile.h"
#include "support/TempFolder.h"

namespace {
std::vector<std::wstring> Paths(const ZRN_RecentFileList& list) {
    std::vector<std::wstring> paths;
    for (size_t i = 0; i < list.GetCount(); ++i) paths.push_back(list.GetPath(i));
    return paths;
}

TEST(RecentFileList, NewestFirstEachPathOnceAtMostTheMaximum) {
    ZRN_RecentFileList list(3);
    for (const wchar_t* path : {L"/d/a", L"/d/b", L"/d/c", L"/d/b", L"/d/x/../d", L""}) list.Add(path);
    EXPECT_EQ(Paths(list), (std::vector<std::wstring>{L"/d/d", L"/d/b", L"/d/c"}));
    list.Remove(L"/d/./b");
    list.Remove(L"/d/none");
    EXPECT_EQ(Paths(list), (std::vector<std::wstring>{L"/d/d", L"/d/c"}));
    EXPECT_EQ(list.GetPath(2), L"");
    ZRN_RecentFileList none(0);
    none.Add(L"/d/a");
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(RecentFileList, KeptInTheProfileAsFileOneToN) {
    TempFolder folder;
    ZRN_Profile profile;
    ASSERT_EQ(profile.OpenFile(folder.File("p.conf")), ZRN_STATUS_OK);
    profile.WriteString(ZRN_RecentFileList::SECTION, L"File1", L"/d/one");
    profile.WriteString(ZRN_RecentFileList::SECTION, L"File2", L"");
    profile.WriteString(ZRN_RecentFileList::SECTION, L"File3", L"/d/one");
    profile.WriteString(ZRN_RecentFileList::SECTION, L"File4", L"/d/two");
    profile.WriteString(ZRN_RecentFileList::SECTION, L"File5", L"/d/beyond");
    ZRN_RecentFileList list(4);
    ASSERT_EQ(list.Load(profile), ZRN_STATUS_OK);
    EXPECT_EQ(Paths(list), (std::vector<std::wstring>{L"/d/one", L"/d/two"}));
    list.Add(L"/d/three");
    ASSERT_EQ(list.Save(profile), ZRN_STATUS_OK);
    const wchar_t* const expected[] = {L"/d/three", L"/d/one", L"/d/two", L""};
    for (int i = 0; i < 4; ++i) {
        std::wstring value;
        profile.GetString(ZRN_RecentFileList::SECTION, L"File" + std::to_wstring(i + 1), value, L"");
        EXPECT_EQ(value, expected[i]) << i;
        EXPECT_EQ(profile.GetValueType(ZRN_RecentFileList::SECTION, L"File" + std::to_wstring(i + 1)),
                  i < 3 ? ZRN_Profile::ZRN_VALUE_STRING : ZRN_Profile::ZRN_VALUE_NONE);
    }
    // Beyond its length the list leaves the profile alone.
    EXPECT_EQ(profile.GetValueType(ZRN_RecentFileList::SECTION, L"File5"), ZRN_Profile::ZRN_VALUE_STRING);
}

struct NameCase {
    const wchar_t* path;
    const wchar_t* shown;
};

TEST(RecentFileList, MenuNamesKeepRootAndFileName) {
    const NameCase cases[] = {
        {L"/srv/site.zovdisplay", L"/srv/site.zovdisplay"},
        {L"/home/user/displays/site/cam.zovdisplay", L"/.../site/cam.zovdisplay"},
        {L"/home/user/displays/a-very-long-display-name.zovdisplay", L"a-very-long-display-name.zovdisplay"},
        {L"/home/user/displays/east/north/tunnel.zovdisplay", L"/.../north/tunnel.zovdisplay"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(ZRN_RecentFileList::GetDisplayName(c.path), c.shown) << c.path;
}
}  // namespace
