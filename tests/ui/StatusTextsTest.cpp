// The sentences that follow a status name in a message box: one for every status the framework
// names, and a box that shows the name, then the sentence; while the log is suspended, none that
// sends the reader to the log.
#include <gtest/gtest.h>
#include <QString>
#include <string>
#include <vector>
#include "UiTestSupport.h"
#include "core/Log.h"
#include "core/Status.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Resources.h"
#include "support/LogCapture.h"

namespace {

// The program's texts with the shared status texts, installed while the test runs.
class StatusTextsInstalled {
public:
    StatusTextsInstalled() {
        ZrnTestApp();
        m_loaded = m_resources.Load(QStringLiteral(":/resources/UiTest.rc"),
                                    {QStringLiteral(ZRN_SOURCE_DIR "/common/platform/ui/StatusTexts.rc")});
        ZRN_Resources::Install(&m_resources);
    }
    ~StatusTextsInstalled() { ZRN_Resources::Install(nullptr); }
    StatusTextsInstalled(const StatusTextsInstalled&) = delete;
    StatusTextsInstalled& operator=(const StatusTextsInstalled&) = delete;
    ZRN_Status Loaded() const { return m_loaded; }
    const ZRN_Resources& Resources() const { return m_resources; }

    // Every code the framework names.
    static std::vector<int32_t> NamedStatuses() {
        std::vector<int32_t> named;
        for (int32_t status = 1; status <= 2100; ++status)
            if (GetStatusName(status) != L"ZRN_STATUS_" + std::to_wstring(status)) named.push_back(status);
        return named;
    }

private:
    ZRN_Resources m_resources;
    ZRN_Status m_loaded = ZRN_STATUS_OK;
};

}  // namespace

TEST(StatusTexts, EveryNamedStatusHasASentenceAndBoxesShowIt) {
    StatusTextsInstalled texts;
    ASSERT_EQ(ZRN_STATUS_OK, texts.Loaded());
    const ZRN_Resources& resources = texts.Resources();
    int named = 0;
    for (int32_t status : StatusTextsInstalled::NamedStatuses()) {
        const std::wstring name = GetStatusName(status);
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
}

// While the log records nothing (the controller suspends it while a camera is connected, unless
// its diagnostic log is on), no box sends the reader to it: each sentence that does gives way to
// one that says how to have the log record; once it records again, the usual sentence is back.
TEST(StatusTexts, WhileTheLogIsSuspendedNoSentenceSendsTheReaderToIt) {
    StatusTextsInstalled texts;
    ASSERT_EQ(ZRN_STATUS_OK, texts.Loaded());
    const ZRN_Resources& resources = texts.Resources();
    LogCapture capture;
    int pointing = 0;
    for (int32_t status : StatusTextsInstalled::NamedStatuses()) {
        const std::wstring name = GetStatusName(status);
        SCOPED_TRACE(QString::fromStdWString(name).toStdString());
        const std::wstring recording = name + L"\n\n" + resources.GetString(ZRN_IDS_STATUS_SENTENCE + status);
        capture.Log().SetFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
        const std::wstring suspended = ZRN_StatusBoxText(status);
        capture.Log().ClearFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
        EXPECT_EQ(recording, ZRN_StatusBoxText(status));
        if (recording.find(L"device log") == std::wstring::npos) {
            EXPECT_EQ(recording, suspended);
            continue;
        }
        ++pointing;
        EXPECT_EQ(0u, suspended.rfind(name + L"\n\n", 0));
        EXPECT_NE(std::wstring::npos, suspended.find(L"choose Log > Enable Diagnostic Log"));
        EXPECT_NE(std::wstring::npos, suspended.find(L"the log is not recording"));
        EXPECT_EQ(L'.', suspended.back());
    }
    // The internal faults and the failed operation.
    EXPECT_EQ(3, pointing);
}

// Every sentence is true of each link a status comes from: a device id is what a camera on a
// serial link is reached by, and a camera on a network has none, only its address. A sentence
// that sends the reader to the device id also names the address.
TEST(StatusTexts, ASentenceThatNamesTheDeviceIdAlsoNamesTheAddress) {
    StatusTextsInstalled texts;
    ASSERT_EQ(ZRN_STATUS_OK, texts.Loaded());
    int naming = 0;
    for (int32_t status : StatusTextsInstalled::NamedStatuses()) {
        const std::wstring sentence = texts.Resources().GetString(ZRN_IDS_STATUS_SENTENCE + status);
        if (sentence.find(L"device id") == std::wstring::npos) continue;
        ++naming;
        EXPECT_NE(std::wstring::npos, sentence.find(L"address")) << QString::fromStdWString(sentence).toStdString();
    }
    // Another device's answer, one set aside, and one other than asked.
    EXPECT_EQ(3, naming);
}
