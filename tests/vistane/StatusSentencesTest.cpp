// The sentences the display program's boxes show after a status name, with its texts and the
// shared ones loaded as the program loads them: none sends the reader to what only the controller
// has (its device log, its Log menu), whether the log records or not; the program's own log is
// named instead.
#include <gtest/gtest.h>
#include <string>
#include "core/Log.h"
#include "core/Status.h"
#include "core/TextUtf.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Resources.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"

namespace {

TEST(VistaneStatusSentences, NoBoxNamesTheControllersDeviceLogOrMenus) {
    ZrnTestApp();
    ZRN_Resources resources;
    ASSERT_EQ(resources.Load(QStringLiteral(":/display/Vistane.rc"), {QString::fromLatin1(ZRN_STATUS_TEXTS_RESOURCE)}),
              ZRN_STATUS_OK);
    ZRN_Resources::Install(&resources);
    LogCapture capture;
    int ownLog = 0;
    for (int32_t status = 1; status <= 2100; ++status) {
        const std::wstring name = GetStatusName(status);
        if (name == L"ZRN_STATUS_" + std::to_wstring(status)) continue;
        SCOPED_TRACE(ZRN_WideToUtf8(name));
        for (const bool muted : {false, true}) {
            if (muted) capture.Log().SetFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
            else capture.Log().ClearFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
            for (const std::wstring& box : {ZRN_StatusBoxText(status), ZRN_FileErrorBoxText(L"The display file could not be saved", status, 0),
                                            ZRN_FileErrorBoxText(L"The display file could not be saved", status, 5)}) {
                EXPECT_EQ(box.find(L"device log"), std::wstring::npos) << ZRN_WideToUtf8(box);
                EXPECT_EQ(box.find(L"Log >"), std::wstring::npos) << ZRN_WideToUtf8(box);
                EXPECT_EQ(box.find(L"Diagnostic"), std::wstring::npos) << ZRN_WideToUtf8(box);
            }
        }
        capture.Log().ClearFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
        const std::wstring box = ZRN_StatusBoxText(status);
        if (box.find(L"_ZOVVistaneLog1.txt") != std::wstring::npos) {
            ++ownLog;
            EXPECT_NE(box.find(L"LogFlags"), std::wstring::npos) << ZRN_WideToUtf8(box);
        }
    }
    // The internal faults and the failed operation.
    EXPECT_EQ(ownLog, 3);
    // A box that names the system's reason sends nobody to a log.
    const std::wstring reasoned = ZRN_FileErrorBoxText(L"The display file could not be saved", ZRN_STATUS_OPERATION_FAILED, 5);
    EXPECT_EQ(reasoned.find(L"log"), std::wstring::npos) << ZRN_WideToUtf8(reasoned);
    ZRN_Resources::Install(nullptr);
}

}  // namespace
