#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <thread>
#include "core/BufferRam.h"
#include "core/Clipboard.h"
#include "core/StringConvert.h"
#include "platform/ui/ClipboardQt.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

namespace {

const wchar_t kText[] = L"Gr\u00FC\u00DFe \u20AC \U0001F600 caf\u00E9\nline two";

// Runs the application's events until the condition holds or the seconds pass.
template <class Condition>
bool ServeUntil(Condition done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class InstalledClipboard {
public:
    InstalledClipboard() { ZRN_ClipboardHook::Install(&m_hook); }
    ~InstalledClipboard() { ZRN_ClipboardHook::Install(nullptr); }

private:
    ZRN_ClipboardQt m_hook;
};

}  // namespace

TEST(QtClipboardGui, UnicodeTextCrossesTheDisplaysClipboardBothWays) {
    ZrnTestApp();
    ASSERT_TRUE(ZrnOnX11()) << "needs the X display of the test run";
    InstalledClipboard installed;
    TempFolder folder;

    // Ours to the other client.
    {
        ZRN_Clipboard clipboard;
        ASSERT_EQ(clipboard.Open(nullptr), ZRN_STATUS_OK);
        ASSERT_EQ(clipboard.SetText(ZRN_Clipboard::ZRN_FORMAT_UNICODE_TEXT, kText), ZRN_STATUS_OK);
        ASSERT_EQ(clipboard.Close(), ZRN_STATUS_OK);
    }
    const std::wstring result = folder.File("read.txt");
    PeerProcess reader;
    ASSERT_TRUE(reader.Start({ZRN_CLIPBOARD_PEER, "read", folder.Path() + "/read.txt"}, 30));
    ASSERT_TRUE(ServeUntil([&reader] { return !reader.IsRunning(); }, 30));
    EXPECT_EQ(TempFolder::ReadAll(result), ZRN_WideToUtf8(kText));

    // The other client's to us. Read only once this side has taken in that it lost the clipboard:
    // the display's notice of it carries the time the other client took it. Until then a request
    // of ours bears an earlier time, which the new owner refuses as too old, and the read finds
    // no text.
    const std::wstring other = L"\u65E5\u672C\u8A9E from the other client";
    TempFolder::WriteAll(folder.File("own.txt"), ZRN_WideToUtf8(other));
    PeerProcess owner;
    const std::string ready = folder.Path() + "/ready";
    ASSERT_TRUE(owner.Start({ZRN_CLIPBOARD_PEER, "own", folder.Path() + "/own.txt", ready}, 60));
    ASSERT_TRUE(ServeUntil(
        [&ready] { return std::filesystem::exists(ready) && !QGuiApplication::clipboard()->ownsClipboard(); }, 30));
    ZRN_Clipboard clipboard;
    ASSERT_EQ(clipboard.Open(nullptr), ZRN_STATUS_OK);
    ZRN_BufferRam buffer;
    ASSERT_EQ(clipboard.GetData(ZRN_Clipboard::ZRN_FORMAT_UNICODE_TEXT, buffer), ZRN_STATUS_OK);
    ASSERT_EQ(clipboard.Close(), ZRN_STATUS_OK);
    std::string utf8;
    ASSERT_EQ(WideBufferToUtf8(buffer, utf8, ZRN_CONVERT_STRICT), ZRN_STATUS_OK);
    EXPECT_EQ(utf8, ZRN_WideToUtf8(other));
    owner.Stop();
}

TEST(QtClipboardGui, OneExchangeAtATimeAndOnlyOnTheGuiThread) {
    ZrnTestApp();
    LogCapture log;
    ZRN_ClipboardQt hook;
    EXPECT_TRUE(hook.Open(nullptr));
    EXPECT_FALSE(hook.Open(nullptr));
    std::vector<uint8_t> data = {1, 2, 3};
    EXPECT_TRUE(hook.SetData(49999, data));
    std::vector<uint8_t> back;
    EXPECT_TRUE(hook.GetData(49999, back));
    EXPECT_EQ(back, data);
    EXPECT_FALSE(hook.GetData(49998, back));
    EXPECT_TRUE(hook.Close());
    EXPECT_FALSE(hook.Close());
    bool openedElsewhere = true;
    std::thread other([&] { openedElsewhere = hook.Open(nullptr); });
    other.join();
    EXPECT_FALSE(openedElsewhere);
    EXPECT_EQ(log.Count(L"Clipboard - Used without the application or outside its thread"), 1u);
}
