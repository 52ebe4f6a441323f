#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>
#include "core/Clock.h"
#include "core/LogEntry.h"
#include "core/LogFile.h"
#include "core/TextUtf.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

// The running log's folder lives in a private application-data folder for each test.
class TextLogFileTest : public ::testing::Test {
protected:
    TextLogFileTest() : m_env("XDG_DATA_HOME", m_dir.Path().c_str()) {}
    ~TextLogFileTest() override { ZRN_Clock::Reset(); }

    std::wstring Page(int n) const { return m_dir.File(("ZOV/_ZOVQuorrelLog" + std::to_string(n) + ".txt").c_str()); }
    bool Exists(const std::wstring& path) const { return std::filesystem::exists(ZRN_WideToUtf8(path)); }

    static std::vector<std::string> Lines(const std::wstring& path) {
        std::string text = TempFolder::ReadAll(path);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                lines.push_back("<unterminated>" + text.substr(start));
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static void Write(ZRN_LogFile& file, const std::wstring& text, uint32_t category = 0,
                      const wchar_t* source = L"common/core/Thread.cpp", int line = 42) {
        ZRN_LogEntry entry(category, source, line, text);
        EXPECT_EQ(file.Write(&entry), ZRN_STATUS_OK);
    }

    TempFolder m_dir;
    ScopedEnv m_env;
};

// The text after the date and time of an entry line (they start at column 7 and take 23).
std::string AfterTime(const std::string& line) { return line.size() > 31 ? line.substr(31) : std::string(); }

}  // namespace

TEST_F(TextLogFileTest, AFreshRunMovesTheEarlierPagesUpAndStartsPageOne) {
    std::filesystem::create_directories(m_dir.Path() + "/ZOV");
    for (int n = 1; n <= 4; ++n) TempFolder::WriteAll(Page(n), "old page " + std::to_string(n) + "\r\n");
    ZRN_LogFile file;
    file.SetBaseName(L"_ZOVQuorrelLog");
    file.SetTitle(L"ZOV Quorrel running since 2024/03/05 14:07:09");
    Write(file, L"first");
    EXPECT_EQ(file.GetCurrentPath(), Page(1));
    EXPECT_EQ(TempFolder::ReadAll(Page(2)), "old page 1\r\n");
    EXPECT_EQ(TempFolder::ReadAll(Page(3)), "old page 2\r\n");
    EXPECT_EQ(TempFolder::ReadAll(Page(4)), "old page 3\r\n");
    auto lines = Lines(Page(1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ZOV Quorrel running since 2024/03/05 14:07:09. Page 1 of log");
    EXPECT_EQ(AfterTime(lines[1]), "Info         Thread.cpp" + std::string(40, ' ') + "(42)   first");
    struct stat st;
    ASSERT_EQ(stat(ZRN_WideToUtf8(Page(1)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A missing page is passed over: a second run with pages 1, 2 and 4 only.
    std::filesystem::remove(ZRN_WideToUtf8(Page(3)));
    ZRN_LogFile next;
    next.SetBaseName(L"_ZOVQuorrelLog");
    Write(next, L"second run");
    EXPECT_EQ(Lines(Page(2)).size(), 2u);
    EXPECT_EQ(TempFolder::ReadAll(Page(3)), "old page 1\r\n");
    EXPECT_FALSE(Exists(Page(4)));
    EXPECT_EQ(Lines(Page(1)).size(), 1u);  // no title, no header
}

TEST_F(TextLogFileTest, The2049thLineBeginsANewPageOne) {
    ZRN_LogFile file;
    file.SetBaseName(L"_ZOVQuorrelLog");
    file.SetTitle(L"T");
    for (int i = 1; i <= 2048; ++i) Write(file, L"line " + std::to_wstring(i));
    EXPECT_FALSE(Exists(Page(2)));
    Write(file, L"line 2049");
    EXPECT_EQ(file.GetPagesStarted(), 2u);
    auto page2 = Lines(Page(2));
    ASSERT_EQ(page2.size(), 2049u);  // header and 2048 lines
    EXPECT_EQ(page2[0], "T. Page 1 of log");
    EXPECT_TRUE(page2[1].ends_with(" line 1"));
    EXPECT_TRUE(page2[2048].ends_with(" line 2048"));
    auto page1 = Lines(Page(1));
    ASSERT_EQ(page1.size(), 2u);
    EXPECT_EQ(page1[0], "T. Page 2 of log");
    EXPECT_TRUE(page1[1].ends_with(" line 2049"));
}

TEST_F(TextLogFileTest, LineColumnsFollowTheLogLineFormat) {
    struct Case {
        uint32_t category;
        const wchar_t* source;
        int line;
        std::wstring text;
        std::string expected;  // after the date and time
    };
    const Case cases[] = {
        {4, L"C:\\src\\Camera.cpp", 1234, L"ZRN_STATUS_TIME_OUT at Camera.cpp(1234)",
         "Abort        Camera.cpp" + std::string(40, ' ') + "(1234) ZRN_STATUS_TIME_OUT at Camera.cpp(1234)"},
        {17, L"Thread.cpp", 7, L"Thread Worker Exiting",
         "Dev          Thread.cpp" + std::string(40, ' ') + "(7)    Thread Worker Exiting"},
        // No source file: both file columns are blank.
        {1, nullptr, 99, L"Program startup", "System       " + std::string(57, ' ') + "Program startup"},
        {18, L"a.cpp", 1, L"x", "???          a.cpp" + std::string(45, ' ') + "(1)    x"},
        // A line number too wide for the column pushes the text on; UTF-8 for other characters.
        {2, L"b.cpp", 1234567, L"caf\u00e9 \u20ac", "Event        b.cpp" + std::string(45, ' ') +
                                                           "(1234567) caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const auto& c : cases) {
        ZRN_LogEntry entry(c.category, c.source, c.line, c.text);
        std::wstring line;
        ZRN_LogFile::FormatLine(entry, 1234, 2024, 3, 5, 9, 7, 5, 12, line);
        EXPECT_EQ(ZRN_WideToUtf8(line), "  1234 2024/03/05 09:07:05.012 " + c.expected) << c.expected;
    }
    ZRN_LogEntry entry(0, nullptr, 0, L"");
    std::wstring line;
    ZRN_LogFile::FormatLine(entry, 1234567, 2024, 12, 31, 23, 59, 59, 999, line);
    EXPECT_EQ(line.substr(0, 31), L"1234567 2024/12/31 23:59:59.999");
}

TEST_F(TextLogFileTest, TheFirstColumnCountsMillisecondsSinceThePreviousLine) {
    ZRN_Clock::SetTickCount(100000);
    ZRN_LogFile file;  // the first line counts from here
    file.SetBaseName(L"_ZOVQuorrelLog");
    ZRN_Clock::AdvanceTick(5000);
    Write(file, L"a");
    ZRN_Clock::AdvanceTick(250);
    Write(file, L"b\nsecond row");
    auto lines = Lines(Page(1));
    ASSERT_EQ(lines.size(), 3u);  // the text's own line feed also ends as CR LF
    EXPECT_EQ(lines[2], "second row");
    for (auto [index, low] : {std::pair{0, 5000}, std::pair{1, 250}}) {
        int elapsed = std::stoi(lines[static_cast<size_t>(index)].substr(0, 6));
        EXPECT_GE(elapsed, low) << index;
        EXPECT_LT(elapsed, low + 2000) << index;
    }
    // The local date and time of the line: digits and separators in their places.
    const std::string& l = lines[0];
    for (size_t i = 7; i < 30; ++i) {
        const char expected = i == 11 || i == 14 ? '/' : i == 17 ? ' ' : i == 20 || i == 23 ? ':' : i == 26 ? '.' : '#';
        if (expected == '#') EXPECT_TRUE(l[i] >= '0' && l[i] <= '9') << l;
        else EXPECT_EQ(l[i], expected) << l;
    }
}

TEST_F(TextLogFileTest, AChosenPathIsTruncatedByTheFirstLineAndNoPagesMove) {
    std::filesystem::create_directories(m_dir.Path() + "/ZOV");
    TempFolder::WriteAll(Page(1), "page one\r\n");
    const std::wstring chosen = m_dir.File("saved.log");
    TempFolder::WriteAll(chosen, "earlier content that goes\r\n");
    ZRN_LogFile file;
    file.SetBaseName(L"_ZOVQuorrelLog");
    file.SetPath(chosen);
    for (int i = 0; i < 3; ++i) Write(file, L"kept " + std::to_wstring(i));
    auto lines = Lines(chosen);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with("kept 0"));
    EXPECT_TRUE(lines[2].ends_with("kept 2"));
    EXPECT_EQ(TempFolder::ReadAll(Page(1)), "page one\r\n");
    EXPECT_FALSE(Exists(Page(2)));
}

TEST_F(TextLogFileTest, AFileRemovedWhileTheProgramRunsIsMadeAgainByTheNextLine) {
    const std::wstring chosen = m_dir.File("removed.log");
    ZRN_LogFile file;
    file.SetPath(chosen);
    Write(file, L"first");
    ASSERT_EQ(Lines(chosen).size(), 1u);
    std::filesystem::remove(std::filesystem::path(chosen));
    Write(file, L"second");
    const auto lines = Lines(chosen);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("second"));
}

TEST_F(TextLogFileTest, NothingIsWrittenWithZeroLinesPerPageOrToAFileThatDoesNotOpen) {
    ZRN_LogFile file;
    file.SetBaseName(L"_ZOVQuorrelLog");
    file.SetLinesPerPage(0);
    Write(file, L"nothing");
    EXPECT_FALSE(Exists(Page(1)));
    EXPECT_EQ(file.GetPagesStarted(), 0u);

    ZRN_LogFile lost;
    lost.SetPath(m_dir.File("no/such/folder/file.log"));
    Write(lost, L"lost");
    lost.SetPath(m_dir.File("late.log"));  // a new path begins afresh
    Write(lost, L"kept");
    EXPECT_EQ(Lines(m_dir.File("late.log")).size(), 1u);
}

// A disk that takes no more (a file size limit on this process: a write past it fails as on a full
// disk) while lines are written: a line that went in only in part is cut off again, so the file
// holds whole lines; the first failure is logged with the system's reason, the next ones not,
// until a line is written again.
TEST_F(TextLogFileTest, ALineTheDiskDoesNotTakeIsCutOffAndToldOnceUntilALineIsWrittenAgain) {
    LogCapture log;
    const std::wstring chosen = m_dir.File("full.log");
    const std::wstring told = L"Failed to write the log file '" + chosen + L"' (File too large)";
    ZRN_LogFile file;
    file.SetPath(chosen);
    Write(file, L"first");
    const std::string first = TempFolder::ReadAll(chosen);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::string before = TempFolder::ReadAll(chosen);
        {
            FileSizeLimit full(before.size() + 40);  // room for part of the next line
            ASSERT_TRUE(full.IsSet());
            Write(file, L"a line longer than the room that is left on the disk");
            Write(file, L"another");
        }
        EXPECT_EQ(before, TempFolder::ReadAll(chosen));
        EXPECT_EQ(static_cast<size_t>(round), log.Count(told));
        Write(file, L"written again");
        const auto lines = Lines(chosen);
        ASSERT_EQ(lines.size(), static_cast<size_t>(round + 1));
        EXPECT_TRUE(lines.back().ends_with(" written again")) << lines.back();
    }
    EXPECT_EQ(0u, TempFolder::ReadAll(chosen).find(first));
}

// A page whose first line the disk did not take still begins with its title, before the first
// line that goes in.
TEST_F(TextLogFileTest, APageWhoseFirstLineWasLostBeginsWithItsTitle) {
    LogCapture log;
    ZRN_LogFile file;
    file.SetBaseName(L"_ZOVQuorrelLog");
    file.SetTitle(L"T");
    {
        FileSizeLimit full(10);
        ASSERT_TRUE(full.IsSet());
        Write(file, L"lost");
    }
    Write(file, L"kept");
    const auto lines = Lines(Page(1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "T. Page 1 of log");
    EXPECT_TRUE(lines[1].ends_with(" kept")) << lines[1];
}

TEST_F(TextLogFileTest, PagePathsUseTheApplicationDataFolderOrElseTheProgramFolder) {
    ZRN_LogFile file;
    file.SetBaseName(L"_ZOVVistaneLog");
    std::wstring path;
    ASSERT_EQ(file.MakePagePath(3, path), ZRN_STATUS_OK);
    EXPECT_EQ(path, m_dir.WidePath() + L"/ZOV/_ZOVVistaneLog3.txt");
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.Path() + "/ZOV"));
    // A data folder that cannot be made falls back to the folder of the program file.
    TempFolder::WriteAll(m_dir.File("file"), "");
    ScopedEnv blocked("XDG_DATA_HOME", (m_dir.Path() + "/file").c_str());
    ASSERT_EQ(file.MakePagePath(1, path), ZRN_STATUS_OK);
    const std::wstring program =
        ZRN_Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    EXPECT_EQ(path, program + L"/_ZOVVistaneLog1.txt");
}

TEST_F(TextLogFileTest, LinesFromManyThreadsStayWhole) {
    ZRN_LogFile file;
    file.SetBaseName(L"_ZOVQuorrelLog");
    file.SetLinesPerPage(500);  // several page starts while the threads write
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&file, t] {
            for (int i = 0; i < 300; ++i) {
                ZRN_LogEntry entry(0, L"Thread.cpp", t, L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i));
                file.Write(&entry);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(file.GetPagesStarted(), 3u);
    size_t total = 0;
    for (int page = 1; page <= 3; ++page) {
        for (const auto& line : Lines(Page(page))) {
            EXPECT_NE(line.find(" line "), std::string::npos) << line;
            ++total;
        }
    }
    EXPECT_EQ(total, 1200u);
}
