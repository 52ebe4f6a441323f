// The local path that a cell's text names for the file source: plain paths as they are, "file"
// URLs of this computer with their escapes decoded, anything else refused with a reason.
#include <gtest/gtest.h>
#include <cwctype>
#include <string>
#include "support/LogCapture.h"
#include "support/ScopedLocale.h"
#include "video/VideoSourceFile.h"

namespace {

TEST(FileSourceLocalPath, PathsAndFileUrls) {
    struct Case {
        std::wstring text;
        ZRN_Status status;
        std::wstring path;
    } cases[] = {
        // Plain paths, whatever they hold, are the path itself.
        {L"/srv/video/clip.mp4", ZRN_STATUS_OK, L"/srv/video/clip.mp4"},
        {L"clips/100%20.mp4", ZRN_STATUS_OK, L"clips/100%20.mp4"},
        {L"C:\\video\\a.avi", ZRN_STATUS_OK, L"C:\\video\\a.avi"},
        {L"http://127.0.0.1/x.mp4", ZRN_STATUS_OK, L"http://127.0.0.1/x.mp4"},
        // The three forms of a file of this computer; the scheme and host in any case.
        {L"file:///srv/video/clip.mp4", ZRN_STATUS_OK, L"/srv/video/clip.mp4"},
        {L"FILE://LocalHost/srv/clip.mp4", ZRN_STATUS_OK, L"/srv/clip.mp4"},
        {L"file:/srv/clip.mp4", ZRN_STATUS_OK, L"/srv/clip.mp4"},
        // Escapes are the UTF-8 bytes of the path; characters typed as themselves stay.
        {L"file:///srv/my%20clips/M%C3%A9rida%2525.mp4", ZRN_STATUS_OK, L"/srv/my clips/M\u00e9rida%25.mp4"},
        {L"file:///srv/my clips/M\u00e9rida.mp4", ZRN_STATUS_OK, L"/srv/my clips/M\u00e9rida.mp4"},
        {L"file:///srv/a%2Fb%f0%9f%8e%a5.mp4", ZRN_STATUS_OK, L"/srv/a/b\U0001F3A5.mp4"},
        // Another computer's file, or none at all.
        {L"file://camera-store/srv/clip.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file://127.0.0.1/srv/clip.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file://localhost.example/srv/clip.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file://user:secret@localhost/srv/clip.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file://localhost", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file:clip.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file:", ZRN_STATUS_INVALID_PARAMETER, L""},
        // What no file has, and escapes that name no path.
        {L"file:///srv/clip.mp4?start=10", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file:///srv/clip.mp4#t=10", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file:///srv/clip%00.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file:///srv/clip%2", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file:///srv/clip%G1.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file:///srv/clip%C3.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {L"file:///srv/clip%ED%A0%80.mp4", ZRN_STATUS_INVALID_PARAMETER, L""},
        {std::wstring(L"/srv/clip.mp4\0.txt", 18), ZRN_STATUS_INVALID_PARAMETER, L""},
    };
    LogCapture log;
    for (const Case& c : cases) {
        std::wstring path = L"left over", reason;
        EXPECT_EQ(ZRN_VideoSourceFile::GetLocalPath(c.text, path, &reason), c.status) << c.text.c_str();
        EXPECT_EQ(path, c.path) << c.text.c_str();
        EXPECT_EQ(reason.empty(), c.status == ZRN_STATUS_OK) << c.text.c_str();
    }
}

// The program runs in the user's locale, a UTF-8 one on the usual desktop, whose case rules fold
// a capital dotted I onto "i": a text names the same file there as in the C locale.
TEST(FileSourceLocalPath, TheSchemeIsReadInAsciiInAUtf8Locale) {
    const ScopedLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.IsSet());
    ASSERT_EQ(std::towlower(L'\u0130'), static_cast<wint_t>(L'i')) << "the locale folds no letter onto ASCII";
    const struct {
        std::wstring text, path;
    } cases[] = {
        {L"f\u0130le:///srv/x.mp4", L"f\u0130le:///srv/x.mp4"},
        {L"F\u0130LE://localhost/srv/x.mp4", L"F\u0130LE://localhost/srv/x.mp4"},
        {L"FiLE:/srv/x.mp4", L"/srv/x.mp4"},
    };
    LogCapture log;
    for (const auto& c : cases) {
        std::wstring path;
        EXPECT_EQ(ZRN_VideoSourceFile::GetLocalPath(c.text, path, nullptr), ZRN_STATUS_OK) << c.text.c_str();
        EXPECT_EQ(path, c.path) << c.text.c_str();
    }
}

// A file URL that is refused opens nothing, and its user information stays out of the log.
TEST(FileSourceLocalPath, RefusedUrlOpensNothingAndKeepsItsSecretOutOfTheLog) {
    LogCapture log;
    ZRN_VideoSourceFile source(1);
    EXPECT_EQ(source.Open(L"file://operator:hunter2@archive/srv/clip.mp4"), ZRN_STATUS_FILE_OPEN_FAILED);
    EXPECT_TRUE(source.GetPath().empty());
    EXPECT_EQ(log.Count(L"hunter2"), 0u);
    EXPECT_EQ(log.Count(L"Failed to open file 'file://archive/srv/clip.mp4': The URL names a file of another computer"),
              1u);
}

// A cell's text that is a URL of another kind (or an RTSP URL with white space around it) goes to
// the file source, which opens no file for it: the log line names it without its user information,
// whatever the password holds, and shows nothing before an '@' in its path. The URL of a file of this
// computer is its path, shown whole.
TEST(FileSourceLocalPath, OtherUrlsKeepTheirPasswordsOutOfTheLog) {
    const struct {
        const wchar_t* text;
        const wchar_t* logged;
    } cases[] = {
        {L"http://operator:hun/ter2@archive/clip.mp4", L"http://archive/clip.mp4"},
        {L"  rtsp://viewer:hun/ter2@127.0.0.1:8554/h264  ", L"  rtsp://127.0.0.1:8554/h264  "},
        {L"rtsps://viewer:hun%2Fter2@10.0.0.5/live@main", L"rtsps://...@main"},
        {L"rtsp://viewer:hun?ter2@10.0.0.5", L"rtsp://10.0.0.5"},
        {L"http://viewer:hun/ter2@10.0.0.5:/live@10.0.0.9", L"http://...@10.0.0.9"},
        {L"file://operator:hun/ter2@archive/clip.mp4", L"file://archive/clip.mp4"},
        {L"file:///srv/hun@ter2/clip.mp4", L"file:///srv/hun@ter2/clip.mp4"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        ZRN_VideoSourceFile source(1);
        EXPECT_NE(source.Open(c.text), ZRN_STATUS_OK) << c.text;
        EXPECT_EQ(log.Count(std::wstring(L"VideoSourceFile - Failed to open file '") + c.logged + L"': "), 1u) << c.text;
        if (std::wstring(c.text).compare(0, 8, L"file:///") == 0) continue;
        EXPECT_EQ(log.Count(L"hun"), 0u) << c.text;
        EXPECT_EQ(log.Count(L"ter2"), 0u) << c.text;
    }
}

}  // namespace
