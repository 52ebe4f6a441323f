/*
 * Checks path handling as text, path handling against the real file system, and the clipboard
 * wrapper. The text tests run tables of input and expected result through a fresh ZRN_FilePath.
 * The file system tests work below a TempFolder and count the logged failures with LogCapture. The
 * clipboard tests install MemoryClipboard as the process-wide hook, so ZRN_Clipboard calls end in
 * a map whose bytes the test can seed and inspect.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include "core/BufferRam.h"
#include "core/Clipboard.h"
#include "core/ClipboardHook.h"
#include "core/FilePath.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

ZRN_FilePath Path(const wchar_t* text) {
    ZRN_FilePath p;
    p.Assign(text);
    return p;
}

// A missing path and a plain file both give false, so EXPECT_FALSE on this does not tell the two
// apart.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A clipboard in memory in place of the program's.
class MemoryClipboard : public ZRN_ClipboardHook {
public:
    // Refusing here lets a test drive the failure path of ZRN_Clipboard::Open.
    bool Open(void*) override { return !m_refuse; }
    bool Close() override { return true; }
    bool Empty() override {
        m_formats.clear();
        return true;
    }
    bool SetData(uint32_t format, const std::vector<uint8_t>& data) override {
        m_formats[format] = data;
        return true;
    }
    bool GetData(uint32_t format, std::vector<uint8_t>& data) override {
        auto it = m_formats.find(format);
        // An absent format leaves the caller's data untouched and is reported through the return
        // value alone.
        if (it == m_formats.end()) return false;
        data = it->second;
        return true;
    }
    // Public so that tests can plant a format behind the wrapper's back and compare the stored
    // bytes exactly.
    std::map<uint32_t, std::vector<uint8_t>> m_formats;
    bool m_refuse = false;
};

// Ties the installed hook to a scope. The destructor uninstalls it before the member is destroyed,
// so no dangling pointer stays behind even when an ASSERT leaves the test early.
class ScopedClipboard {
public:
    ScopedClipboard() { ZRN_ClipboardHook::Install(&m_clipboard); }
    ~ScopedClipboard() { ZRN_ClipboardHook::Install(nullptr); }
    MemoryClipboard m_clipboard;
};

}  // namespace

TEST(CoreFilePath, PartsOfAPath) {
    struct Row { const wchar_t* path; const wchar_t* name; const wchar_t* folder; const wchar_t* extension; };
    const Row rows[] = {
        {L"C:/dir\\file.txt", L"dir\\file.txt", L"C:", L"txt"},  // a "/" wins over later "\"
        {L"/home/u/log.1.txt", L"log.1.txt", L"/home/u", L"txt"},
        {L"C:\\dir\\file", L"file", L"C:\\dir", L""},
        {L"file.txt", L"", L"", L"txt"},
        {L"/a.b/c", L"c", L"/a.b", L"b/c"},  // the last "." anywhere in the path
    };
    for (const auto& r : rows) {
        const ZRN_FilePath p = Path(r.path);
        // The outputs start as "x" so that a getter which leaves its argument alone for an empty
        // part is noticed.
        std::wstring name = L"x", folder = L"x", extension = L"x";
        p.GetFileName(name);
        p.GetFolder(folder);
        p.GetExtension(extension);
        EXPECT_EQ(name, r.name) << r.path;
        EXPECT_EQ(folder, r.folder) << r.path;
        EXPECT_EQ(extension, r.extension) << r.path;
    }
    ZRN_FilePath p = Path(L"C:/dir\\file.txt");
    p.RemoveFileName();
    EXPECT_EQ(p.GetPath(), L"C:/dir\\");  // the later separator wins here
    p = Path(L"/a/b.tar.gz");
    // Just the last extension goes: b.tar.gz keeps its .tar.
    p.RemoveExtension();
    EXPECT_EQ(p.GetPath(), L"/a/b.tar");
    p = Path(L"nosep");
    p.RemoveFileName();
    EXPECT_EQ(p.GetPath(), L"nosep");
    p.Assign(nullptr);
    EXPECT_EQ(p.GetPath(), L"");
}

TEST(CoreFilePath, AppendKeepsTheSeparatorStyle) {
    struct Row { const wchar_t* path; const wchar_t* name; bool folder; const wchar_t* result; };
    // The separator added follows the path: a backslash where the path already uses one, otherwise
    // a slash. One at the end of the path or the start of the name is not doubled, and an empty
    // path still gets one, giving "/x".
    const Row rows[] = {
        {L"C:\\dir", L"\\name", false, L"C:\\dir\\name"}, {L"a/b", L"name", false, L"a/b/name"},
        {L"a/b/", L"/name", false, L"a/b/name"},          {L"a/b", L"sub", true, L"a/b/sub/"},
        {L"dir", L"x", false, L"dir/x"},                  {L"", L"x", false, L"/x"},
        {L"a\\b", L"c", true, L"a\\b\\c\\"},
    };
    for (const auto& r : rows) {
        ZRN_FilePath p = Path(r.path);
        if (r.folder)
            p.AppendFolder(r.name);
        else
            p.Append(r.name);
        EXPECT_EQ(p.GetPath(), r.result) << r.path << " + " << r.name;
    }
    ZRN_FilePath p = Path(L"/logs");
    // The safe forms replace characters such as ":", "/" and "?" with "_", so "cam:1/2" stays one
    // folder level instead of becoming two.
    p.AppendFolderSafe(L"cam:1/2");
    p.AppendSafe(L"a?b.txt");
    EXPECT_EQ(p.GetPath(), L"/logs/cam_1_2/a_b.txt");
}

TEST(CoreFilePath, NormalizeResolvesDotSegments) {
    struct Row { const wchar_t* path; const wchar_t* result; };
    // Surplus ".." segments stop at the root, the drive or the server name, and a relative path
    // runs down to empty. Only whole "." and ".." segments count, so ".config" and "..a" are
    // ordinary names. A resolved final ".." leaves the separator behind: "/a/b/.." gives "/a/".
    const Row rows[] = {
        {L"/a/./b/../c", L"/a/c"},          {L"C:\\x\\..\\..\\y", L"C:\\y"}, {L"/a/.config/b", L"/a/.config/b"},
        {L"/../../etc", L"/etc"},           {L"a/b/../../..", L""},         {L"\\\\srv\\share\\..\\..\\x", L"\\\\srv\\x"},
        {L"./a/./", L"a/"},                 {L"/a/b/..", L"/a/"},           {L"..a/b", L"..a/b"},
    };
    for (const auto& r : rows) {
        ZRN_FilePath p = Path(r.path);
        EXPECT_EQ(p.Normalize(), ZRN_STATUS_OK);
        EXPECT_EQ(p.GetPath(), r.result) << r.path;
    }
}

TEST(CoreFilePath, CreateFoldersMakesEveryFolderBeforeASeparator) {
    TempFolder temp;
    // With an empty temp path the test would go on to create /a/b at the root of the file system.
    ASSERT_FALSE(temp.Path().empty());
    ZRN_FilePath p = Path((temp.WidePath() + L"/a/b/").c_str());
    EXPECT_EQ(p.CreateFolders(), ZRN_STATUS_OK);
    EXPECT_TRUE(IsFolder(temp.Path() + "/a/b"));
    p = Path((temp.WidePath() + L"/c/d").c_str());
    EXPECT_EQ(p.CreateFolders(), ZRN_STATUS_OK);
    EXPECT_TRUE(IsFolder(temp.Path() + "/c"));
    EXPECT_FALSE(IsFolder(temp.Path() + "/c/d"));  // the last part is a file name
    EXPECT_EQ(p.CreateFolders(), ZRN_STATUS_OK);   // again: nothing to do

    LogCapture log;
    // A plain file stands where a folder is needed, so the folder below it cannot be made.
    TempFolder::WriteAll(temp.File("file"), "x");
    p = Path((temp.WidePath() + L"/file/sub/").c_str());
    EXPECT_EQ(p.CreateFolders(), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_OPERATION_FAILED at FilePath.cpp("), 1u);
}

TEST(CoreFilePath, SpecialFolders) {
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    // Redirects the data folder, so the test creates ZOV below the temp folder and not in the
    // user's own data.
    ScopedEnv data("XDG_DATA_HOME", (temp.Path() + "/data").c_str());
    ZRN_FilePath p;
    ASSERT_EQ(p.SetSpecialFolderPath(ZRN_FilePath::ZRN_FOLDER_APPLICATION_DATA, L"Default.xml"), ZRN_STATUS_OK);
    EXPECT_EQ(p.GetPath(), temp.WidePath() + L"/data/ZOV/Default.xml");
    EXPECT_TRUE(IsFolder(temp.Path() + "/data/ZOV"));  // created under the XDG folder

    char exe[4096] = {};
    // readlink does not write a terminating zero; the zeroed buffer and the byte held back supply
    // it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string folder(exe);
    folder.erase(folder.rfind('/') + 1);
    // Both kinds resolve to the folder of the running executable, with its final slash kept.
    for (int kind : {0, 2}) {
        ASSERT_EQ(p.SetSpecialFolder(kind), ZRN_STATUS_OK);
        EXPECT_EQ(p.GetPath(), std::wstring(folder.begin(), folder.end()));
    }
    p.Assign(L"kept");
    // An unknown kind counts as success and leaves the path as it was.
    EXPECT_EQ(p.SetSpecialFolder(7), ZRN_STATUS_OK);
    EXPECT_EQ(p.GetPath(), L"kept");

    LogCapture log;
    TempFolder::WriteAll(temp.File("blocked"), "x");
    // The data folder is now a file, so creating anything below it fails with "Not a directory";
    // the earlier path must survive that failure.
    ScopedEnv blocked("XDG_DATA_HOME", (temp.Path() + "/blocked").c_str());
    EXPECT_EQ(p.SetSpecialFolder(1), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(p.GetPath(), L"kept");
    EXPECT_EQ(log.Count(L"Failed to get application data path.  System error Not a directory"), 1u);
}

TEST(CoreClipboard, OpenCloseAndTheEmptyStream) {
    ScopedClipboard scoped;
    LogCapture log;
    ZRN_Clipboard clip;
    EXPECT_EQ(clip.Close(), ZRN_STATUS_INVALID_CALL);
    ASSERT_EQ(clip.Open(nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(clip.Open(nullptr), ZRN_STATUS_INVALID_CALL);
    // Planted directly so the rejected SetData below has something to lose: had it emptied the
    // clipboard before checking the stream, the map would be empty.
    scoped.m_clipboard.m_formats[1] = {'o', 'l', 'd'};
    ZRN_BufferRam empty;
    EXPECT_EQ(clip.SetData(1, empty), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(scoped.m_clipboard.m_formats.size(), 1u);  // left as it was
    EXPECT_EQ(clip.Close(), ZRN_STATUS_OK);
    EXPECT_EQ(clip.Close(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(clip.Open(nullptr), ZRN_STATUS_OK);  // the same object opens again
    EXPECT_EQ(clip.GetData(99, empty), ZRN_STATUS_OPERATION_FAILED);

    scoped.m_clipboard.m_refuse = true;
    ZRN_Clipboard other;
    EXPECT_EQ(other.Open(nullptr), ZRN_STATUS_OPERATION_FAILED);
    // With no hook installed, Open fails in the same way as with a hook that refuses.
    ZRN_ClipboardHook::Install(nullptr);
    EXPECT_EQ(other.Open(nullptr), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(other.SetData(1, empty), ZRN_STATUS_INVALID_CALL);  // not open
}

TEST(CoreClipboard, DataAndTextRoundTrip) {
    ScopedClipboard scoped;
    ZRN_Clipboard clip;
    ASSERT_EQ(clip.Open(nullptr), ZRN_STATUS_OK);
    ZRN_BufferRam in;
    uint32_t n = 5;
    ASSERT_EQ(in.Write("hello", n), ZRN_STATUS_OK);
    ASSERT_EQ(clip.SetData(7, in), ZRN_STATUS_OK);
    // SetData appends one zero byte to the stream's content, so five bytes are stored as six.
    EXPECT_EQ(scoped.m_clipboard.m_formats[7], (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0}));
    ZRN_BufferRam out;
    ASSERT_EQ(clip.GetData(7, out), ZRN_STATUS_OK);
    uint32_t size = 0;
    out.GetReadableSize(size);
    EXPECT_EQ(size, 6u);  // the whole block, its zero included

    ASSERT_EQ(clip.SetText(ZRN_Clipboard::ZRN_FORMAT_UNICODE_TEXT, L"A\u00E9\U0001F600"), ZRN_STATUS_OK);
    EXPECT_EQ(scoped.m_clipboard.m_formats.count(7), 0u);  // the clipboard was emptied first
    // The emoji lies above U+FFFF and becomes the surrogate pair D83D DE00, stored low byte first
    // as 3D D8 00 DE. The terminator is a full two-byte zero.
    EXPECT_EQ(scoped.m_clipboard.m_formats[13],
              (std::vector<uint8_t>{0x41, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}));  // UTF-16LE, whole zero
    EXPECT_EQ(clip.Close(), ZRN_STATUS_OK);
}
