// The display program's settings and its log file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include <variant>
#include "core/LogSite.h"
#include "display/DisplayTestSupport.h"
#include "display/SettingsVistane.h"
#include "display/VistaneLogCallback.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "xml/Setting.h"
#include "xml/SettingInt32.h"
#include "xml/SettingRect.h"

ZRN_SOURCE_FILE();

namespace {

struct Row {
    const wchar_t* key;
    std::variant<int32_t, ZRN_SettingRect::Rect> value;
};

// The order of the rows is part of the check: row i is compared with GetSetting(i), so a setting
// registered between two others needs its row at the same place. The type held by the variant also
// says which setting class is expected.
const Row kSettings[] = {
    {L"MainWnd", ZRN_SettingRect::Rect{-1, -1, -1, -1}},
    {L"MainWndMax", 1},
    {L"ConfigWndRect", ZRN_SettingRect::Rect{-1, -1, -1, -1}},
    {L"RTSPConnectTimeout", 5},
    {L"QuorrelProtocol", 4},
    {L"QuorrelTransport", 0},
    {L"QuorrelPort", 55000},
    {L"LogFlags", 0},
};

TEST(SettingsVistane, DefaultsInRegistrationOrder) {
    ZRN_SettingsVistane settings;
    ASSERT_EQ(settings.GetSettingCount(), std::size(kSettings));
    for (size_t i = 0; i < std::size(kSettings); ++i) {
        ZRN_Setting* s = settings.GetSetting(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetName(), std::wstring(kSettings[i].key)) << i;
        // get_if gives null for a rectangle row, so the held type chooses the branch. The cast
        // result is asserted before use because a setting of another class would make it null.
        if (auto* number = std::get_if<int32_t>(&kSettings[i].value)) {
            auto* typed = dynamic_cast<ZRN_SettingInt32*>(s);
            ASSERT_NE(typed, nullptr) << i;
            EXPECT_EQ(typed->Value(), *number) << i;
        } else {
            auto* typed = dynamic_cast<ZRN_SettingRect*>(s);
            ASSERT_NE(typed, nullptr) << i;
            EXPECT_TRUE(typed->Value() == std::get<ZRN_SettingRect::Rect>(kSettings[i].value)) << i;
        }
    }
    // The shared instance must be one object across calls. The defaults above are read from a
    // separate local object, so changes to the shared one cannot affect them.
    EXPECT_EQ(&ZRN_SettingsVistane::GetInstance(), &ZRN_SettingsVistane::GetInstance());
}

struct LogCase {
    uint32_t flags;
    bool fileWritten;
};

class VistaneLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(VistaneLog, FlagsChooseTheLinesAndWhetherTheFileIsWritten) {
    TempFolder folder;
    // The log goes below this directory, so the variable must be set before the callback starts.
    // The folder is declared first and so outlives the variable's override.
    ScopedEnv data("XDG_DATA_HOME", folder.Path().c_str());
    LogCapture capture;
    {
        // The block stops and destroys the callback before the file is looked at, so the checks
        // see what remains after logging has ended.
        ZRN_VistaneLogCallback callback;
        callback.Start(GetParam().flags);
        ZRN_LOG(ZRN_LOG_INFO, L"an info line");
        ZRN_LOG(ZRN_LOG_ERROR, L"an error line");
        callback.Stop();
    }
    const std::string page1 = folder.Path() + "/ZOV/_ZOVVistaneLog1.txt";
    struct stat info {};
    const bool exists = stat(page1.c_str(), &info) == 0;
    EXPECT_EQ(exists, GetParam().fileWritten);
    // stat must fail here for both cases: so few lines never lead to a second page.
    EXPECT_NE(stat((folder.Path() + "/ZOV/_ZOVVistaneLog2.txt").c_str(), &info), 0);
    if (exists) {
        const std::string text = ReadBytes(page1);
        EXPECT_NE(text.find("ZOV Vistane running since "), std::string::npos);
        EXPECT_NE(text.find("an info line"), std::string::npos);
        // The flags are not a severity threshold: with flags 1 the info line is in the file while
        // the error line is left out.
        EXPECT_EQ(text.find("an error line"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, VistaneLog, ::testing::Values(LogCase{0, false}, LogCase{1, true}));

}  // namespace
