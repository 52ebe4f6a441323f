// The sentences that follow a status name in a message box: one for every status the framework
// names, and a box that shows the name, then the sentence.
#include <gtest/gtest.h>
#include <QString>
#include <string>
#include "UiTestSupport.h"
#include "core/Status.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Resources.h"

TEST(StatusTexts, EveryNamedStatusHasASentenceAndBoxesShowIt) {
    ZrnTestApp();
    ZRN_Resources resources;
    ASSERT_EQ(ZRN_STATUS_OK, resources.Load(QStringLiteral(":/resources/UiTest.rc"),
                                            {QStringLiteral(ZRN_SOURCE_DIR "/common/platform/ui/StatusTexts.rc")}));
    ZRN_Resources::Install(&resources);
    int named = 0;
    for (int32_t status = 1; status <= 2100; ++status) {
        const std::wstring name = GetStatusName(status);
        if (name == L"ZRN_STATUS_" + std::to_wstring(status)) continue;  // no status of that code
        ++named;
        const std::wstring sentence = resources.GetString(ZRN_IDS_STATUS_SENTENCE + status);
        EXPECT_FALSE(sentence.empty()) << QString::fromStdWString(name).toStdString();
        EXPECT_EQ(L'.', sentence.empty() ? L'.' : sentence.back()) << QString::fromStdWString(name).toStdString();
        EXPECT_EQ(name + L"\n\n" + sentence, ZRN_StatusBoxText(status));
    }
    EXPECT_EQ(71, named);
    // The program's own strings stay: the shared text only adds.
    EXPECT_EQ(L"Connect to a camera\nConnect", resources.GetString(32771));
    // A code without a sentence shows its name alone.
    EXPECT_EQ(std::wstring(GetStatusName(3333)), ZRN_StatusBoxText(3333));
    ZRN_Resources::Install(nullptr);
}
