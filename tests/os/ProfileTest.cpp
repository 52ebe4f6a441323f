/*
 * Tests ZRN_Profile, a store of typed values in named sections that is kept in a text file. A
 * typical test opens a profile on a path in a temporary folder, writes values, flushes, and then
 * looks at the file's text or opens a second profile on the same path, so that the values seen
 * have come through the file. A profile with pending changes also writes them when it is
 * destroyed, so the inner braces decide when a file appears. Other tests feed in damaged or
 * oversized files, make a save fail through the process's file size limit, and check how paths are
 * built from the environment.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "core/TextUtf.h"
#include "platform/os/Profile.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

std::string ReadAll(const std::wstring& path) { return TempFolder::ReadAll(path); }
void WriteAll(const std::wstring& path, const std::string& text) { TempFolder::WriteAll(path, text); }

}  // namespace

TEST(OsProfile, TypedValuesSurviveAWriteAndARead) {
    TempFolder dir;
    const std::wstring path = dir.File("p.conf");
    // Holds what the file format has to escape, plus characters of two, three and four UTF-8
    // bytes. It serves as a value and as a name, since both are quoted in the file.
    const std::wstring awkward = L"quote\" back\\slash\ttab\nline\rcr \x01 \x7f caf\u00e9 \u20ac \U0001F600 end";
    // The ends of the byte range and both sides of 0x80, where a signed char would go wrong.
    const std::vector<uint8_t> bytes = {0x00, 0x7F, 0x80, 0xFF};
    {
        ZRN_Profile p;
        ASSERT_EQ(p.OpenFile(path), ZRN_STATUS_OK);
        // The empty section name means the root, whose values stand in the file before the first
        // section header.
        ASSERT_EQ(p.WriteString(L"", L"SoftwareDate", L"2024/03/05 14:07:09"), ZRN_STATUS_OK);
        ASSERT_EQ(p.WriteInt(L"Settings", L"LogFlags", 0x1FEFF), ZRN_STATUS_OK);
        ASSERT_EQ(p.WriteInt(L"Settings", L"MainWndLeft", -1), ZRN_STATUS_OK);
        ASSERT_EQ(p.WriteInt(L"Settings", L"Min", INT32_MIN), ZRN_STATUS_OK);
        ASSERT_EQ(p.WriteString(L"Settings", awkward, awkward), ZRN_STATUS_OK);
        // An empty name and an empty text are both valid and must not be taken for a missing
        // value.
        ASSERT_EQ(p.WriteString(L"Settings", L"", L""), ZRN_STATUS_OK);
        ASSERT_EQ(p.WriteBinary(L"Bar-SCBar-0\\Sub Key", L"State", bytes), ZRN_STATUS_OK);
        ASSERT_EQ(p.WriteBinary(L"Bar-SCBar-0\\Sub Key", L"Empty", {}), ZRN_STATUS_OK);
        ASSERT_EQ(p.WriteString(L"Odd ] [section", L"x", L"y"), ZRN_STATUS_OK);
        EXPECT_TRUE(p.IsModified());
        ASSERT_EQ(p.Flush(), ZRN_STATUS_OK);
        EXPECT_FALSE(p.IsModified());
    }
    // A second profile knows only what the file holds.
    ZRN_Profile q;
    ASSERT_EQ(q.OpenFile(path), ZRN_STATUS_OK);
    std::wstring s;
    int32_t i = 0;
    std::vector<uint8_t> b;
    q.GetString(L"", L"SoftwareDate", s, nullptr);
    EXPECT_EQ(s, L"2024/03/05 14:07:09");
    q.GetInt(L"Settings", L"LogFlags", i, 0);
    EXPECT_EQ(i, 0x1FEFF);
    q.GetInt(L"Settings", L"MainWndLeft", i, 0);
    EXPECT_EQ(i, -1);
    q.GetInt(L"Settings", L"Min", i, 0);
    EXPECT_EQ(i, INT32_MIN);
    q.GetString(L"Settings", awkward, s, nullptr);
    EXPECT_EQ(s, awkward);
    // GetString would give an empty text for a missing value too; only the type shows that this
    // one exists.
    EXPECT_EQ(q.GetValueType(L"Settings", L""), ZRN_Profile::ZRN_VALUE_STRING);
    ASSERT_EQ(q.GetBinary(L"Bar-SCBar-0\\Sub Key", L"State", b), ZRN_STATUS_OK);
    EXPECT_EQ(b, bytes);
    ASSERT_EQ(q.GetBinary(L"Bar-SCBar-0\\Sub Key", L"Empty", b), ZRN_STATUS_OK);
    // b still held the four bytes of the read before, so this also shows that the call replaces
    // the old content.
    EXPECT_TRUE(b.empty());
    q.GetString(L"Odd ] [section", L"x", s, nullptr);
    EXPECT_EQ(s, L"y");
    std::vector<std::wstring> sections;
    q.GetSectionNames(sections);
    // The names come sorted, not in the order written, and the root is not among them.
    EXPECT_EQ(sections, (std::vector<std::wstring>{L"Bar-SCBar-0\\Sub Key", L"Odd ] [section", L"Settings"}));
}

TEST(OsProfile, FileTextHasTheRegistryShape) {
    TempFolder dir;
    const std::wstring path = dir.File("p.conf");
    ZRN_Profile p;
    ASSERT_EQ(p.OpenFile(path), ZRN_STATUS_OK);
    p.WriteInt(L"Settings", L"LogFlags", 0x1FEFF);
    p.WriteString(L"Settings", L"Link", L"/dev/tty\"0\"");
    p.WriteBinary(L"Bars", L"B", {1, 0xAB});
    p.WriteString(L"", L"SoftwareDate", L"2024/03/05 14:07:09");
    ASSERT_EQ(p.Flush(), ZRN_STATUS_OK);
    // Pins the exact text: root values first, then the sections in name order with a blank line
    // before each header, and the values sorted within them. Integers take eight hex digits, so
    // 0x1FEFF becomes 0001feff.
    EXPECT_EQ(ReadAll(path),
              "; ZOV settings profile\n"
              "\"SoftwareDate\"=\"2024/03/05 14:07:09\"\n"
              "\n[Bars]\n"
              "\"B\"=hex:01,ab\n"
              "\n[Settings]\n"
              "\"Link\"=\"/dev/tty\\\"0\\\"\"\n"
              "\"LogFlags\"=dword:0001feff\n");
    struct stat st;
    ASSERT_EQ(stat(ZRN_WideToUtf8(path).c_str(), &st), 0);
    // Only the owner may read or write a newly made profile.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A write under another spelling must find the existing section and value, so 2 replaces 1 and no
// second entry appears in either list.
TEST(OsProfile, NamesIgnoreAsciiCaseAndKeepTheirFirstSpelling) {
    TempFolder dir;
    ZRN_Profile p;
    ASSERT_EQ(p.OpenFile(dir.File("p.conf")), ZRN_STATUS_OK);
    p.WriteInt(L"Settings", L"LogFlags", 1);
    p.WriteInt(L"SETTINGS", L"logflags", 2);
    int32_t v = 0;
    p.GetInt(L"settings", L"LOGFLAGS", v, 0);
    EXPECT_EQ(v, 2);
    std::vector<std::wstring> names;
    p.GetValueNames(L"Settings", names);
    EXPECT_EQ(names, std::vector<std::wstring>{L"LogFlags"});
    p.GetSectionNames(names);
    EXPECT_EQ(names, std::vector<std::wstring>{L"Settings"});
}

TEST(OsProfile, MissingValuesAndValuesOfAnotherTypeGiveTheDefault) {
    TempFolder dir;
    ZRN_Profile p;
    // A file that does not exist is no error: the profile starts empty.
    ASSERT_EQ(p.OpenFile(dir.File("missing.conf")), ZRN_STATUS_OK);
    p.WriteString(L"S", L"Text", L"12");
    p.WriteInt(L"S", L"Number", 12);
    int32_t i = 0;
    std::wstring s = L"old";
    std::vector<uint8_t> b = {1};
    // GetInt and GetString report success even when they hand out the default, and the text "12"
    // is not converted to a number. A caller that must tell the cases apart needs GetValueType.
    EXPECT_EQ(p.GetInt(L"S", L"Text", i, 7), ZRN_STATUS_OK);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(p.GetString(L"S", L"Number", s, L"dflt"), ZRN_STATUS_OK);
    EXPECT_EQ(s, L"dflt");
    EXPECT_EQ(p.GetString(L"S", L"Nothing", s, nullptr), ZRN_STATUS_OK);
    EXPECT_EQ(s, L"");
    // GetBinary takes no default, so it reports the mismatch and empties the vector, which held
    // one byte.
    EXPECT_EQ(p.GetBinary(L"S", L"Text", b), ZRN_STATUS_NOT_FOUND);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(p.GetInt(L"Other", L"Number", i, -5), ZRN_STATUS_OK);
    EXPECT_EQ(i, -5);
    // A write replaces a value of another type.
    p.WriteInt(L"S", L"Text", 3);
    EXPECT_EQ(p.GetValueType(L"S", L"Text"), ZRN_Profile::ZRN_VALUE_INTEGER);
}

TEST(OsProfile, DeletingValuesSectionsAndEverything) {
    TempFolder dir;
    const std::wstring path = dir.File("p.conf");
    ZRN_Profile p;
    ASSERT_EQ(p.OpenFile(path), ZRN_STATUS_OK);
    p.WriteInt(L"A", L"x", 1);
    p.WriteInt(L"A\\B", L"x", 1);
    p.WriteInt(L"A\\B\\C", L"x", 1);
    p.WriteInt(L"AB", L"x", 1);
    p.WriteInt(L"", L"root", 1);
    // Takes the section and all below it, whatever the case: A, A\B and A\B\C go. AB stays,
    // because the match has to end at a backslash and not just share the first letter.
    EXPECT_EQ(p.DeleteSection(L"a"), ZRN_STATUS_OK);
    std::vector<std::wstring> names;
    p.GetSectionNames(names);
    EXPECT_EQ(names, std::vector<std::wstring>{L"AB"});
    EXPECT_EQ(p.DeleteValue(L"AB", L"x"), ZRN_STATUS_OK);
    EXPECT_EQ(p.DeleteValue(L"AB", L"x"), ZRN_STATUS_OK);  // already gone
    p.GetSectionNames(names);
    // A section lives only as long as it has values; removing its last one removes it from the
    // list.
    EXPECT_TRUE(names.empty());
    // Puts the root value into the file first, so that the next flush has to take it out again.
    ASSERT_EQ(p.Flush(), ZRN_STATUS_OK);
    EXPECT_EQ(p.DeleteAll(), ZRN_STATUS_OK);
    EXPECT_EQ(p.GetValueType(L"", L"root"), ZRN_Profile::ZRN_VALUE_NONE);
    ASSERT_EQ(p.Flush(), ZRN_STATUS_OK);
    // Deleting everything leaves a file with just its heading line; the file itself is not
    // removed.
    EXPECT_EQ(ReadAll(path), "; ZOV settings profile\n");
}

TEST(OsProfile, InvalidNamesAndTextsAreRefused) {
    LogCapture log;
    ZRN_Profile p;
    // The name and value are std::wstring with an explicit length of 8, since a plain literal
    // would end at the zero character that these rows are about.
    struct Row { const wchar_t* section; std::wstring name; std::wstring value; };
    const Row rows[] = {
        {L"\\Leading", L"x", L"v"},
        {L"Trailing\\", L"x", L"v"},
        {L"Line\nBreak", L"x", L"v"},
        {L"S", std::wstring(L"nul\0name", 8), L"v"},
        {L"S", L"x", std::wstring(L"nul\0text", 8)},
    };
    for (const auto& r : rows) {
        log.Clear();
        EXPECT_EQ(p.WriteString(r.section, r.name, r.value), ZRN_STATUS_INVALID_PARAMETER) << r.section;
        // The check may sit in either source file, so a log line naming one of them is enough. The
        // log is cleared for each row, so an earlier row cannot satisfy it.
        EXPECT_GE(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at ProfileTest.cpp") +
                      log.Count(L"ZRN_STATUS_INVALID_PARAMETER at Profile.cpp"),
                  1u);
    }
    // A refused write must not mark the profile as changed.
    EXPECT_FALSE(p.IsModified());
    // Without a file there is nothing to write to.
    p.WriteInt(L"S", L"x", 1);
    EXPECT_EQ(p.Flush(), ZRN_STATUS_INVALID_CALL);
}

TEST(OsProfile, DamagedLinesAreSkippedWithALogLineAndTheRestIsKept) {
    LogCapture log;
    TempFolder dir;
    const std::wstring path = dir.File("p.conf");
    // The numbers at the right are the line numbers expected in the log. Comments, blank lines and
    // lines ending in \r\n read without complaint but still count, so a line inserted here shifts
    // every number after it.
    WriteAll(path,
             "; comment\r\n"
             "# another comment\n"
             "\n"
             "\"Good\"=dword:10\r\n"
             "Unquoted=dword:1\n"            // 5
             "\"NoValue\"\n"                 // 6
             "\"Long\"=dword:123456789\n"    // 7
             "\"BadHex\"=dword:12g4\n"       // 8
             "\"Open\"=\"unterminated\n"     // 9
             "\"Tail\"=\"text\" trailing\n"  // 10
             "\"Esc\"=\"\\q\"\n"             // 11
             "\"Nul\"=\"\\x00\"\n"           // 12
             "\"Odd\"=hex:1,2\n"             // 13
             "\"Sep\"=hex:01;02\n"           // 14
             "\"Type\"=qword:1\n"            // 15
             "[\\Bad]\n"                     // 16
             "\"Dropped\"=dword:1\n"
             "[Fine]\n"
             "  \"Spaced\" = \"ok\"  \n"
             "\"Bytes\"=hex:0a,0B\n"
             "[]\n"
             "\"Root\"=dword:ffffffff\n");
    ZRN_Profile p;
    // The status reports the damage, yet the profile is open and holds every line that did read.
    EXPECT_EQ(p.OpenFile(path), ZRN_STATUS_FILE_INVALID_FORMAT);
    for (int line : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        EXPECT_EQ(log.Count(L"Line " + std::to_wstring(line) + L" of"), 1u) << line;
    EXPECT_EQ(log.Count(L"does not read as a setting"), 12u);
    int32_t v = 0;
    p.GetInt(L"", L"Good", v, 0);
    // The digits after dword: are hexadecimal and may be fewer than eight, so 10 reads as 16.
    EXPECT_EQ(v, 16);
    p.GetInt(L"", L"Root", v, 0);
    // The header [] leads back to the root, and ffffffff is the 32-bit pattern of -1.
    EXPECT_EQ(v, -1);
    std::wstring s;
    p.GetString(L"Fine", L"Spaced", s, nullptr);
    EXPECT_EQ(s, L"ok");
    std::vector<uint8_t> b;
    EXPECT_EQ(p.GetBinary(L"Fine", L"Bytes", b), ZRN_STATUS_OK);
    EXPECT_EQ(b, (std::vector<uint8_t>{0x0A, 0x0B}));
    EXPECT_EQ(p.GetValueType(L"", L"Dropped"), ZRN_Profile::ZRN_VALUE_NONE);
    std::vector<std::wstring> names;
    p.GetSectionNames(names);
    EXPECT_EQ(names, std::vector<std::wstring>{L"Fine"});
    // Reading alone does not rewrite the damaged file.
    EXPECT_FALSE(p.IsModified());
}

// What the profile writes, it reads back: ill-formed UTF-8 of a file written elsewhere becomes
// U+FFFD (never a zero character, which no line may hold), and a line holding a zero byte is
// skipped like any other line that does not read.
TEST(OsProfile, WhatTheWriterWritesItsReaderReadsBack) {
    LogCapture log;
    TempFolder dir;
    const std::wstring path = dir.File("p.conf");
    // The literal is split after \x80 because a hex escape would take the following b as one more
    // digit.
    const char kText[] = "\"Overlong\"=\"a\xC0\x80" "b\"\n"
                         "\"Surrogate\"=\"\xED\xA0\x80\"\n"
                         "\"Big\"=\"\xF4\x90\x80\x80\"\n"
                         "\"Raw\"=\"a\0b\"\n"
                         "\"Kept\"=\"ok\"\n";
    // The explicit length carries the zero byte in "Raw" along and leaves out only the literal's
    // closing zero.
    WriteAll(path, std::string(kText, sizeof kText - 1));
    ZRN_Profile p;
    EXPECT_EQ(p.OpenFile(path), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(log.Count(L"Line 4 of"), 1u);
    std::wstring text;
    p.GetString(L"", L"Overlong", text, nullptr);
    // Each byte of an ill-formed sequence becomes its own U+FFFD: two here for C0 80, three for
    // the surrogate and four for the value beyond U+10FFFF.
    EXPECT_EQ(text, L"a\uFFFD\uFFFDb");
    p.GetString(L"", L"Surrogate", text, nullptr);
    EXPECT_EQ(text, L"\uFFFD\uFFFD\uFFFD");
    p.GetString(L"", L"Big", text, nullptr);
    EXPECT_EQ(text, L"\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(p.GetValueType(L"", L"Raw"), ZRN_Profile::ZRN_VALUE_NONE);
    // Save and not Flush: reading alone leaves the profile unmodified, and Flush writes nothing
    // then.
    ASSERT_EQ(p.Save(), ZRN_STATUS_OK);

    log.Clear();
    ZRN_Profile again;
    // The rewritten file no longer has the line with the zero byte, so it now opens without an
    // error.
    EXPECT_EQ(again.OpenFile(path), ZRN_STATUS_OK);
    EXPECT_EQ(log.Count(L"does not read as a setting"), 0u);
    for (const wchar_t* name : {L"Overlong", L"Surrogate", L"Big", L"Kept"}) {
        std::wstring before, after;
        p.GetString(L"", name, before, nullptr);
        again.GetString(L"", name, after, nullptr);
        EXPECT_EQ(after, before) << ZRN_WideToUtf8(name);
    }
}

TEST(OsProfile, ANonFileOrAnOversizedFileIsNotRead) {
    LogCapture log;
    TempFolder dir;
    ZRN_Profile p;
    EXPECT_EQ(p.OpenFile(ZRN_Utf8ToWide(dir.Path())), ZRN_STATUS_FILE_OPEN_FAILED);
    const std::wstring big = dir.File("big.conf");
    // One byte over the limit. A line of semicolons would otherwise pass as a comment, so only the
    // size can be the reason for the refusal.
    WriteAll(big, std::string(ZRN_Profile::MAX_FILE_SIZE + 1, ';'));
    EXPECT_EQ(p.OpenFile(big), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(log.Count(L"too large"), 1u);
}

TEST(OsProfile, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryFile) {
    LogCapture log;
    TempFolder dir;
    const std::wstring path = dir.File("p.conf");
    ZRN_Profile p;
    ASSERT_EQ(p.OpenFile(path), ZRN_STATUS_OK);
    p.WriteString(L"Settings", L"Keep", L"me");
    ASSERT_EQ(p.Flush(), ZRN_STATUS_OK);
    const std::string before = ReadAll(path);

    // 20000 characters cannot fit under the limit of 4096 bytes set below.
    p.WriteString(L"Settings", L"Big", std::wstring(20000, L'x'));
    // A file size limit makes the write of the new content fail part way.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // afterwards.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ZRN_Status st = p.Flush();
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // go to a file as well.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(st, ZRN_STATUS_OPERATION_FAILED);
    // The change stays pending after the failure, which is what lets the later flush write it
    // without another WriteString.
    EXPECT_TRUE(p.IsModified());
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(log.Count(L"Failed to write '"), 1u);
    size_t files = 0;
    // Counts every entry, whatever its name, so a temporary file left behind would make it two.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);
    // The next flush writes the pending change.
    ASSERT_EQ(p.Flush(), ZRN_STATUS_OK);
    ZRN_Profile q;
    ASSERT_EQ(q.OpenFile(path), ZRN_STATUS_OK);
    std::wstring s;
    q.GetString(L"Settings", L"Big", s, nullptr);
    EXPECT_EQ(s.size(), 20000u);
}

TEST(OsProfile, AProfileWithoutChangesWritesNothing) {
    TempFolder dir;
    const std::wstring path = dir.File("sub/p.conf");
    {
        ZRN_Profile p;
        ASSERT_EQ(p.OpenFile(path), ZRN_STATUS_OK);
        EXPECT_EQ(p.Flush(), ZRN_STATUS_OK);
    }
    // Neither the flush nor the end of the profile may create a file when nothing was written to
    // it.
    EXPECT_FALSE(std::filesystem::exists(ZRN_WideToUtf8(path)));
    {
        // Pending changes are written when the profile goes; the folder is made private.
        ZRN_Profile p;
        ASSERT_EQ(p.OpenFile(path), ZRN_STATUS_OK);
        // No flush follows: the end of the block has to write the file and create the missing
        // folder sub.
        p.WriteInt(L"S", L"x", 1);
    }
    EXPECT_TRUE(std::filesystem::exists(ZRN_WideToUtf8(path)));
    struct stat st;
    ASSERT_EQ(stat((dir.Path() + "/sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    {
        // Values written again as they are change nothing: the file keeps its inode (a write
        // replaces the file); another value is written.
        struct stat before;
        ASSERT_EQ(stat(ZRN_WideToUtf8(path).c_str(), &before), 0);
        ZRN_Profile p;
        ASSERT_EQ(p.OpenFile(path), ZRN_STATUS_OK);
        p.WriteInt(L"S", L"x", 1);
        EXPECT_FALSE(p.IsModified());
        EXPECT_EQ(p.Flush(), ZRN_STATUS_OK);
        struct stat after;
        ASSERT_EQ(stat(ZRN_WideToUtf8(path).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        // The text "1" in place of the integer 1 is a change, because the type counts as well as
        // the content.
        p.WriteString(L"S", L"x", L"1");
        EXPECT_TRUE(p.IsModified());
    }
}

TEST(OsProfile, ProfilePathsFollowTheConfigurationFolder) {
    LogCapture log;
    std::wstring path;
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg/home");
        ASSERT_EQ(ZRN_Profile::GetProfilePath(L"ZOV", L"Quorrel 2.7", path), ZRN_STATUS_OK);
        EXPECT_EQ(path, L"/cfg/home/ZOV/Quorrel 2.7.conf");
        // A backslash in the first name starts a further folder level.
        ASSERT_EQ(ZRN_Profile::GetProfilePath(L"ZOV\\Tools", L"Quorrel 2.7", path), ZRN_STATUS_OK);
        EXPECT_EQ(path, L"/cfg/home/ZOV/Tools/Quorrel 2.7.conf");
    }
    {
        // A relative configuration folder is not used.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/cfg");
        ScopedEnv home("HOME", "/home/tester");
        // With the relative folder passed over, the path falls back to .config under HOME.
        ASSERT_EQ(ZRN_Profile::GetProfilePath(L"ZOV", L"Vistane 1.0", path), ZRN_STATUS_OK);
        EXPECT_EQ(path, L"/home/tester/.config/ZOV/Vistane 1.0.conf");
    }
    const wchar_t* badNames[] = {L"", L"..", L".", L"a/b", L"..\\x", L"x\\", L"tab\there"};
    // Each name is tried in both places, as the file's and as the folder's, because the two are
    // checked alike for these cases.
    for (const wchar_t* name : badNames) {
        // Set anew each round to show that a refused call leaves the caller's text alone.
        path = L"unchanged";
        EXPECT_EQ(ZRN_Profile::GetProfilePath(L"ZOV", name, path), ZRN_STATUS_INVALID_PARAMETER) << name;
        EXPECT_EQ(ZRN_Profile::GetProfilePath(name, L"Quorrel 2.7", path), ZRN_STATUS_INVALID_PARAMETER) << name;
        EXPECT_EQ(path, L"unchanged");
    }
}

TEST(OsProfile, OpenBindsTheProfileOfAKeyAndTheApplicationProfileFollowsItsObject) {
    TempFolder dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path().c_str());
    {
        ZRN_Profile p;
        ASSERT_EQ(p.Open(L"ZOV", L"Quorrel 2.7"), ZRN_STATUS_OK);
        EXPECT_EQ(p.GetPath(), ZRN_Utf8ToWide(dir.Path()) + L"/ZOV/Quorrel 2.7.conf");
        // The application profile is a pointer to this very object, so the end of the block must
        // both write the pending value and clear the pointer.
        ZRN_Profile::SetApplicationProfile(&p);
        EXPECT_EQ(ZRN_Profile::GetApplicationProfile(), &p);
        p.WriteInt(L"Settings", L"LogFlags", 5);
    }
    // The profile that went is no longer the application's.
    EXPECT_EQ(ZRN_Profile::GetApplicationProfile(), nullptr);
    ZRN_Profile q;
    ASSERT_EQ(q.Open(L"ZOV", L"Quorrel 2.7"), ZRN_STATUS_OK);
    int32_t v = 0;
    q.GetInt(L"Settings", L"LogFlags", v, 0);
    // The first profile is gone and was never flushed, so the 5 can only come from the file its
    // destruction wrote.
    EXPECT_EQ(v, 5);
}
