/*
 * Checks the logging chain from the call site to the stored entry: how failures are traced, how
 * paths and buffers are turned into text, and which lines are kept, dropped or passed to a
 * callback. Most tests create a LogCapture, write through the log macros or a ZRN_LogSite, and
 * read the result back from the captured texts or the log's own queue. Callbacks here live on the
 * stack and are detached before they go out of scope. The last test repeats the callback case with
 * four threads writing at once.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include "core/Log.h"
#include "core/LogCallback.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"

ZRN_SOURCE_FILE();

namespace {

// Each ZRN_FAIL logs its own line and hands the status on, so one failure leaves a trail of three
// lines. The test compares their line numbers, so Innermost, Middle and Outer must stay in this
// order in the file.
ZRN_Status Innermost() { return ZRN_FAIL(ZRN_STATUS_TIME_OUT); }
ZRN_Status Middle() {
    ZRN_Status st = Innermost();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
ZRN_Status Outer() {
    ZRN_Status st = Middle();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Keeps, for each entry, its text and the queue size seen at that moment; counts[i] and texts[i]
// belong to the same call. It has no lock, so it suits logging from one thread.
struct RecordingCallback : ZRN_LogCallback {
    explicit RecordingCallback(ZRN_Log& log) : m_log(log) {}
    void OnEntry(ZRN_LogEntry* entry) override {
        // Reading the log from its own callback must not deadlock.
        counts.push_back(m_log.GetEntryCount());
        texts.push_back(entry->m_text);
    }
    void OnSettingsChanged() override { ++settings; }
    void OnCleared() override { ++cleared; }
    ZRN_Log& m_log;
    std::vector<size_t> counts;
    std::vector<std::wstring> texts;
    int settings = 0, cleared = 0;
};

}  // namespace

TEST(CoreLogSite, AFailureThroughThreeLevelsLeavesThreeLinesInnermostFirst) {
    LogCapture log;
    EXPECT_EQ(Outer(), ZRN_STATUS_TIME_OUT);
    auto lines = log.Texts(ZRN_LOG_ABORT);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<int> numbers;
    for (const auto& l : lines) {
        ASSERT_EQ(l.rfind(L"ZRN_STATUS_TIME_OUT at LogTest.cpp(", 0), 0u) << std::string(l.begin(), l.end());
        // The number follows the first "("; stoi stops at the first character after it that is not
        // a digit.
        numbers.push_back(std::stoi(l.substr(l.find(L'(') + 1)));
    }
    // Innermost first: Innermost() is defined above Middle() and Outer().
    EXPECT_LT(numbers[0], numbers[1]);
    EXPECT_LT(numbers[1], numbers[2]);
}

TEST(CoreLogSite, PathShorteningAndFileNames) {
    struct Row { const wchar_t* path; const wchar_t* shortPath; const wchar_t* name; };
    // The file name is taken from the shortened path, not the given one. A path with nothing to
    // shorten and no folder comes back unchanged in both forms.
    const Row rows[] = {
        {L"common/hitachi/MessageHitachi.cpp", L"common/h/MessageH.cpp", L"MessageH.cpp"},
        {L"c:\\src\\CorvaneVideoWnd.cpp", L"c:\\src\\Cv.V.Wnd.cpp", L"Cv.V.Wnd.cpp"},
        {L"Plain.cpp", L"Plain.cpp", L"Plain.cpp"},
    };
    for (const auto& r : rows) {
        ZRN_SourceFile f(r.path);
        EXPECT_STREQ(f.GetPath(), r.shortPath);
        EXPECT_STREQ(f.GetFileName(), r.name);
    }
}

// A file's instance is made with the program, without code that runs at its start (constinit
// fails to compile otherwise); its short path is made when first asked for, and threads that ask
// at once all get the one made.
TEST(CoreLogSite, AFilesShortPathIsMadeOnceWhenFirstAskedFor) {
    static constinit ZRN_SourceFile file(L"common/hitachi/CorvaneVideoSource.cpp");
    std::vector<const wchar_t*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Holds the threads back until they have all been started, so that their first requests fall
    // as close together as possible.
    std::atomic<bool> go{false};
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            // Each thread writes its own element of a vector that no longer grows, and the
            // elements are read after the joins, so no lock is needed.
            seen[i] = file.GetFileName();
        });
    go.store(true);
    for (std::thread& t : threads) t.join();
    for (const wchar_t* name : seen) {
        // Compares the pointers, not the texts: two threads that each made a short path would show
        // up here even with equal content.
        EXPECT_EQ(name, seen[0]);
        EXPECT_STREQ(name, L"Cv.V.Source.cpp");
    }
    EXPECT_STREQ(file.GetPath(), L"common/h/Cv.V.Source.cpp");
}

TEST(CoreLogSite, BufferDumps) {
    std::wstring text;
    // One byte more than the 240 a dump shows, so the text ends in " ..." while the head still
    // gives the full count of 241.
    std::vector<unsigned char> big(241, 0xAB);
    ZRN_LogSite::FormatBuffer(false, 9, big.data(), big.size(), text);
    EXPECT_EQ(text.rfind(L"Hex[241] => ", 0), 0u);
    EXPECT_EQ(text.size() - text.rfind(L" ..."), 4u);
    // 240 bytes shown: three characters each, two extra blanks before every group of eight but the first.
    EXPECT_EQ(text.size(), std::wstring(L"Hex[241] => ").size() + 240 * 3 + 29 * 2 + 4);

    const unsigned char acr[] = {0x41, 0x0D, 0x42};
    // In the Ascii form printable bytes stand as they are, and a control byte such as 0x0D is
    // written as its hex value in angle brackets.
    ZRN_LogSite::FormatBuffer(true, 12, acr, 3, text);
    EXPECT_EQ(text, L"Ascii[3] <= A<0D>B");

    // Nine bytes are the shortest input that reaches a second group of eight and so shows the
    // wider gap.
    const unsigned char nine[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    ZRN_LogSite::FormatBuffer(false, 14, nine, 9, text);
    // The closing text ends in a blank and every byte brings its own.
    EXPECT_EQ(text, L"Hex[9] --->  00 01 02 03 04 05 06 07   08");
    ZRN_LogSite::FormatBuffer(false, 15, nine, 1, text);
    EXPECT_EQ(text, L"Hex[1] <---  00");
    // A category without a direction gets "?Type?" in place of an arrow, and an empty buffer
    // leaves the head alone.
    ZRN_LogSite::FormatBuffer(false, 3, nine, 0, text);
    EXPECT_EQ(text, L"Hex[0] ?Type? ");

    LogCapture log;
    ZRN_SITE.PrintBuffer(true, 12, acr, 3);
    EXPECT_EQ(log.Texts(12), std::vector<std::wstring>{L"Ascii[3] <= A<0D>B"});
}

TEST(CoreLog, FormatsTakeWideTextsForBothSpellings) {
    std::wstring out;
    // In a wide format both %s and %S have to take wide text, so each becomes %ls with its flags,
    // width and precision kept. The "%%s" is an escaped percent sign followed by a letter and must
    // pass unchanged, and an existing %ls must not gain a second l.
    ZRN_Log::RewriteFormat(L"%S at %s(%d) %-12s %%s %ls %5.2S", out);
    EXPECT_EQ(out, L"%ls at %ls(%d) %-12ls %%s %ls %5.2ls");

    LogCapture log;
    ZRN_LOG(ZRN_LOG_INFO, L"[%S|%s|%-6s|%d]", L"wide", L"also", L"pad", 42);
    EXPECT_EQ(log.Texts().back(), L"[wide|also|pad   |42]");
}

// A text made already enters the log as a "%s" of it would: its length kept, up to a null
// character, and cut at the longest entry.
TEST(CoreLog, AReadyTextIsLoggedAsItsFormattedForm) {
    std::wstring withNull = L"before";
    withNull += L'\0';
    withNull += L"after";
    // The third text holds 12 characters with a null after the sixth. c_str() hides the rest from
    // "%s", whereas WriteText receives the whole string and has to stop at "before" by itself. The
    // last one is five characters over the limit.
    const std::wstring texts[] = {L"", L"short", withNull, std::wstring(ZRN_Log::MAX_TEXT + 5, L'x')};
    for (const std::wstring& text : texts) {
        LogCapture log;
        ZRN_LOG(ZRN_LOG_INFO, L"%s", text.c_str());
        log.Log().WriteText(L"Ready.cpp", 1, ZRN_LOG_INFO, text);
        const auto lines = log.Texts(ZRN_LOG_INFO);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], lines[0]) << lines[0].size();
    }
}

TEST(CoreLog, CategoriesFlagsAndTheMemoryQueue) {
    LogCapture capture;
    ZRN_Log& log = capture.Log();

    ZRN_LogSite site(L"x/File.cpp", 7);
    // 18 is one past the last category, so the line is dropped although nothing is muted.
    site.Print(18, L"ignored");
    EXPECT_EQ(log.GetEntryCount(), 0u);

    log.SetFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
    site.Print(ZRN_LOG_INFO, L"muted");
    EXPECT_EQ(log.GetEntryCount(), 0u);
    log.ClearFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);

    for (int i = 0; i < 2049; ++i) site.Print(ZRN_LOG_INFO, L"line %d", i);
    EXPECT_EQ(log.GetEntryCount(), 2048u);
    ZRN_LogEntry e;
    ASSERT_EQ(log.GetEntry(0, e), ZRN_STATUS_OK);
    EXPECT_EQ(e.m_text, L"line 1");
    EXPECT_STREQ(e.m_fileName, L"File.cpp");
    EXPECT_EQ(e.m_line, 7);
    EXPECT_EQ(log.GetEntry(2048, e), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(log.GetEntry(-1, e), ZRN_STATUS_INVALID_PARAMETER);
    log.ClearFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
    // While entries are not kept even index 0 is refused, with a status that differs from the one
    // for a bad index.
    EXPECT_EQ(log.GetEntry(0, e), ZRN_STATUS_INVALID_CALL);
    log.SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);

    // Empties the queue so that the long line becomes entry 0.
    log.Clear();
    std::wstring longText(3000, L'x');
    site.Print(ZRN_LOG_INFO, L"%s", longText.c_str());
    ASSERT_EQ(log.GetEntry(0, e), ZRN_STATUS_OK);
    EXPECT_EQ(e.m_text, std::wstring(2048, L'x'));
}

TEST(CoreLog, CategoryMask) {
    ZRN_Log log;
    // 0x1FEFF has bits 0 to 16 set except bit 8, so categories 8 and 17 start disabled. Enabling 8
    // adds 0x100 and gives 0x1FFFF, with 17 still off.
    EXPECT_EQ(ZRN_Log::GetDefaultCategoryMask(), 0x1FEFFu);
    log.SetCategoryMask(ZRN_Log::GetDefaultCategoryMask());
    EXPECT_FALSE(log.IsCategoryEnabled(8));
    EXPECT_FALSE(log.IsCategoryEnabled(17));
    EXPECT_TRUE(log.IsCategoryEnabled(4));
    EXPECT_FALSE(log.IsCategoryEnabled(18));
    log.SetCategoryEnabled(8, true, false);
    uint32_t mask = 0;
    log.GetCategoryMask(mask);
    EXPECT_EQ(mask, 0x1FFFFu);
    EXPECT_STREQ(ZRN_Log::GetCategoryName(13), L"MsgParsed");
    EXPECT_STREQ(ZRN_Log::GetCategoryName(17), L"Dev");
    EXPECT_STREQ(ZRN_Log::GetCategoryName(18), L"???");
}

TEST(CoreLog, DisabledCategoriesStillReachTheObserverWhileEntriesAreKept) {
    LogCapture capture;
    ZRN_Log& log = capture.Log();
    RecordingCallback cb(log);
    log.SetCallback(&cb);
    // The last argument asks for a notification; passing true is what raises cb.settings to 1.
    log.SetCategoryEnabled(8, false, true);
    EXPECT_EQ(cb.settings, 1);
    ZRN_LogSite site(L"File.cpp", 1);
    site.Print(8, L"seq %d", 1);
    ASSERT_EQ(cb.texts.size(), 1u);
    EXPECT_EQ(cb.texts[0], L"seq 1");
    // A count of 1 inside the callback shows that the entry was queued before the callback was
    // told of it.
    EXPECT_EQ(cb.counts[0], 1u);

    // Neither queue nor operations log: a disabled category is not formatted.
    log.ClearFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
    site.Print(8, L"seq %d", 2);
    // The callback is still called for the disabled category, but with an empty text.
    ASSERT_EQ(cb.texts.size(), 2u);
    EXPECT_EQ(cb.texts[1], L"");
    log.Clear();
    EXPECT_EQ(cb.cleared, 1);
    // cb is declared after capture and so destroyed first; the log must not keep a pointer to it.
    log.SetCallback(nullptr);
}

// WouldRecord answers whether a line reaches anyone, so a buffer dump that would be dropped is
// not built: in each state of the log, a dump is seen exactly when WouldRecord says so.
TEST(CoreLog, WouldRecordAgreesWithWhatADumpReaches) {
    struct Case {
        const char* name;
        bool categoryOn, keep, observer, muted;
        uint32_t category;
        bool recorded;
    };
    const Case cases[] = {
        {"category on", true, false, false, false, 15, true},
        {"off, entries kept", false, true, false, false, 15, true},
        {"off, an observer", false, false, true, false, 15, true},
        {"off, nobody", false, false, false, false, 15, false},
        {"muted", true, true, true, true, 15, false},
        {"no such category", true, true, true, false, 18, false},
    };
    const unsigned char bytes[] = {'a', 'b'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;  // keeps entries and sees every line in its own OnEntry
        ZRN_Log& log = capture.Log();
        RecordingCallback cb(log);
        // Categories from 18 up cannot be switched, so that row tests the range check alone.
        if (c.category < 18) log.SetCategoryEnabled(c.category, c.categoryOn, false);
        if (!c.keep) log.ClearFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
        if (c.observer) log.SetCallback(&cb);
        if (c.muted) log.SetFlags(ZRN_Log::ZRN_LOG_FLAG_MUTED, false);
        // Asked before the dump with the same category, so the answer and the outcome below belong
        // to the same state of the log.
        EXPECT_EQ(log.WouldRecord(c.category), c.recorded);
        ZRN_SITE.PrintBuffer(true, c.category, bytes, sizeof bytes);
        EXPECT_EQ(capture.Texts().size(), c.recorded ? 1u : 0u);
        log.SetCallback(nullptr);
    }
}

TEST(ThreadsLog, ConcurrentWritersWithACallbackThatReadsTheLog) {
    LogCapture capture;
    ZRN_Log& log = capture.Log();
    // Calls back into the log from OnEntry, so holding a non-recursive lock during the callback
    // would hang the test. The counter is atomic because several writers can be inside OnEntry at
    // once.
    struct Reader : ZRN_LogCallback {
        explicit Reader(ZRN_Log& l) : log(l) {}
        void OnEntry(ZRN_LogEntry*) override {
            ZRN_LogEntry copy;
            log.GetEntry(0, copy);
            calls.fetch_add(1);
        }
        void OnSettingsChanged() override {}
        void OnCleared() override {}
        ZRN_Log& log;
        std::atomic<int> calls{0};
    } reader(log);
    log.SetCallback(&reader);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 1000; ++i) ZRN_LOG(ZRN_LOG_INFO, L"thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    // 4 threads with 1000 lines each give one callback per line, while the queue keeps only 2048
    // of those 4000 entries.
    EXPECT_EQ(reader.calls.load(), 4000);
    EXPECT_EQ(log.GetEntryCount(), 2048u);
    log.SetCallback(nullptr);
}
