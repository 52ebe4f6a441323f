#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/LogSite.h"
#include "core/ReaderWriterLogBinary.h"
#include "core/TextUtf.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kMax = 30720;

ZRN_Timestamp Time(int y, int mo, int d, int h, int mi, int s, int ms) {
    ZRN_Timestamp t;
    t.SetDate(y, mo, d);
    t.SetTime(h, mi, s, ms);
    return t;
}

void Fill(ZRN_LogEntry& e, uint32_t category, uint32_t tick, const std::wstring& text) {
    e.m_category = category;
    e.m_tick.Set(tick);
    e.m_time = Time(2024, 3, 5, 14, 7, 9, 123);
    e.m_text = text;
}

ZRN_Status Append(ZRN_ReaderWriterLogBinary& log, uint32_t category, uint32_t tick, const std::wstring& text) {
    ZRN_LogEntry e;
    Fill(e, category, tick, text);
    return log.AppendEntry(e);
}

Bytes Slice(const uint8_t* data, size_t from, size_t count) { return Bytes(data + from, data + from + count); }

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Every record a reader delivers from the start, and the status that ended the reading.
ZRN_Status ReadAll(ZRN_ReaderWriterLogBinary& log, std::vector<std::wstring>& texts, size_t limit = 100000) {
    texts.clear();
    ZRN_Status st = log.RestartRead();
    if (st != ZRN_STATUS_OK) return st;
    while (texts.size() < limit) {
        ZRN_LogEntry e;
        st = log.ReadNextRecord(e);
        if (st != ZRN_STATUS_OK) return st;
        texts.push_back(e.m_text);
    }
    return ZRN_STATUS_INTERNAL_ERROR;  // did not end
}

// A fixed memory stream cleared to zero, as a device's log or a file image.
struct RamLog {
    explicit RamLog(uint32_t capacity = kMax, uint32_t maximum = kMax) : stream(capacity), log(maximum, 2) {
        Bytes zero(capacity, 0);
        uint32_t n = capacity;
        stream.WriteFromStart(zero.data(), n, 0);
        log.Attach(&stream, false);
    }
    const uint8_t* Data() const { return stream.GetData(); }
    void Poke(uint32_t offset, const Bytes& bytes) { std::memcpy(const_cast<uint8_t*>(Data()) + offset, bytes.data(), bytes.size()); }
    ZRN_BufferRamFixed stream;
    ZRN_ReaderWriterLogBinary log;
};

}  // namespace

TEST(ReaderWriterLogBinary, EraseAllWritesTheEmptyHeaderAndAnEndMark) {
    RamLog r;
    ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
    EXPECT_EQ(Slice(r.Data(), 0, 22), (Bytes{0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x16, 0x00, 0x00, 0x00, 0x16,
                                             0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(r.Data(), 22, 20), Bytes(20, 0xFF));
    EXPECT_EQ(r.Data()[42], 0x00);
    std::vector<std::wstring> texts;
    EXPECT_EQ(ReadAll(r.log, texts), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(r.log.Check(true), ZRN_STATUS_OK);
}

TEST(ReaderWriterLogBinary, ARecordHasTheByteLayoutAndTheHeaderSelectorFlips) {
    RamLog r;
    ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
    ASSERT_EQ(Append(r.log, 3, 1000, L"Hi"), ZRN_STATUS_OK);
    EXPECT_EQ(Slice(r.Data(), 22, 22), (Bytes{0x03, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x7B, 0x09,
                                              0x07, 0x0E, 0x05, 0x73, 0xE8, 0x02, 0x00, 0x00, 0x00, 0x48, 0x69}));
    // The new offsets went to copy B, which the selector now names; copy A is untouched.
    EXPECT_EQ(r.Data()[5], 1);
    EXPECT_EQ(U32(r.Data() + 6), 22u);
    EXPECT_EQ(U32(r.Data() + 10), 22u);
    EXPECT_EQ(U32(r.Data() + 14), 22u);
    EXPECT_EQ(U32(r.Data() + 18), 44u);
    ASSERT_EQ(Append(r.log, 1, 2000, L"second"), ZRN_STATUS_OK);
    EXPECT_EQ(r.Data()[5], 0);
    EXPECT_EQ(U32(r.Data() + 10), 70u);
    EXPECT_EQ(U32(r.Data() + 18), 44u);

    // A second reader over the same bytes (maximum 0: the stream's size) gets both entries.
    ZRN_ReaderWriterLogBinary reader(0, 0);
    r.stream.RewindRead();
    reader.Attach(&r.stream, false);
    ASSERT_EQ(reader.RestartRead(), ZRN_STATUS_OK);
    EXPECT_EQ(reader.GetVersion(), ZRN_ReaderWriterLogBinary::ZRN_OLT_PERSISTENT);
    EXPECT_EQ(reader.GetMaximum(), kMax);
    ZRN_LogEntry e;
    ASSERT_EQ(reader.ReadRecords(e), ZRN_STATUS_OK);
    EXPECT_EQ(e.m_category, 3u);
    EXPECT_EQ(e.m_tick.GetStart(), 1000u);
    EXPECT_TRUE(e.m_time == Time(2024, 3, 5, 14, 7, 9, 123));
    EXPECT_EQ(e.m_text, L"Hi");
    ASSERT_EQ(reader.ReadRecords(e), ZRN_STATUS_OK);
    EXPECT_EQ(e.m_text, L"second");
    EXPECT_EQ(reader.ReadRecords(e), ZRN_STATUS_NO_MORE_ITEMS);
}

TEST(ReaderWriterLogBinary, TextsAreSevenBitAsciiOfTheirFullLength) {
    RamLog r;
    ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
    std::wstring mixed;
    for (int i = 0; i < 300; ++i) mixed += (i % 3 == 0) ? L'\u00e9' : (i % 3 == 1) ? L'\u20ac' : L'a';
    std::wstring long1500;
    for (int i = 0; i < 1500; ++i) long1500 += static_cast<wchar_t>(L'!' + i % 90);
    ASSERT_EQ(Append(r.log, 4, 1, mixed), ZRN_STATUS_OK);
    ASSERT_EQ(Append(r.log, 4, 2, long1500), ZRN_STATUS_OK);
    EXPECT_EQ(U32(r.Data() + 22 + 16), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(r.Data()[42 + i], i % 3 == 2 ? 'a' : '?') << i;
    std::vector<std::wstring> texts;
    EXPECT_EQ(ReadAll(r.log, texts), ZRN_STATUS_NO_MORE_ITEMS);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].size(), 300u);
    EXPECT_EQ(texts[1], long1500);
    // A text longer than a reader accepts is stored cut to the 8192 it does.
    ASSERT_EQ(Append(r.log, 4, 3, std::wstring(9000, L'x')), ZRN_STATUS_OK);
    EXPECT_EQ(ReadAll(r.log, texts), ZRN_STATUS_NO_MORE_ITEMS);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].size(), 8192u);
}

TEST(ReaderWriterLogBinary, TheRingWrapsAtTheMaximumAndKeepsTheNewestRecords) {
    RamLog r;
    ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
    // Records of 20 + 80 bytes: the 307th would cross 30720 and goes to 22 instead.
    std::vector<std::wstring> written;
    for (int i = 0; i < 306; ++i) {
        wchar_t text[81];
        std::swprintf(text, 81, L"%080d", i);
        written.push_back(text);
        ASSERT_EQ(Append(r.log, 1, static_cast<uint32_t>(i), text), ZRN_STATUS_OK);
    }
    EXPECT_EQ(r.log.GetFirstOffset(), 22u);
    EXPECT_EQ(r.log.GetEndOffset(), 22u + 306 * 100);
    const uint32_t tail = 22u + 306 * 100;
    wchar_t text[81];
    std::swprintf(text, 81, L"%080d", 306);
    written.push_back(text);
    ASSERT_EQ(Append(r.log, 1, 306, text), ZRN_STATUS_OK);
    // The tail past the last record became erased space, the new record sits at 22 in place of
    // the oldest one, and the oldest kept record is the second.
    EXPECT_EQ(Slice(r.Data(), tail, kMax - tail), Bytes(kMax - tail, 0xFF));
    EXPECT_EQ(r.log.GetEndOffset(), 122u);
    EXPECT_EQ(r.log.GetFirstOffset(), 122u);
    EXPECT_EQ(U32(r.Data() + 22), 1u);
    std::vector<std::wstring> texts;
    EXPECT_EQ(ReadAll(r.log, texts), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(texts, std::vector<std::wstring>(written.begin() + 1, written.end()));
    // An end mark written over offset 22 of the wrapped log ends the reading there.
    r.Poke(22, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(ReadAll(r.log, texts), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(texts, std::vector<std::wstring>(written.begin() + 1, written.end() - 1));
}

TEST(ReaderWriterLogBinary, ManyRecordsOfMixedSizesAlwaysReadBackAsTheNewestInOrder) {
    std::mt19937 random(12345);
    for (uint32_t maximum : {200u, 1000u, 4096u}) {
        RamLog r(maximum, maximum);
        ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
        std::vector<std::wstring> written;
        for (int i = 0; i < 1200; ++i) {
            std::wstring text = std::to_wstring(i) + L":" + std::wstring(random() % (maximum / 3), L'a' + i % 26);
            if (20 + text.size() > maximum - 22) continue;
            ASSERT_EQ(Append(r.log, i % 18, static_cast<uint32_t>(i), text), ZRN_STATUS_OK) << maximum << " " << i;
            written.push_back(text);
            std::vector<std::wstring> texts;
            ASSERT_EQ(ReadAll(r.log, texts), ZRN_STATUS_NO_MORE_ITEMS) << maximum << " " << i;
            ASSERT_FALSE(texts.empty());
            ASSERT_LE(texts.size(), written.size());
            // A suffix of what was written: the newest record last, nothing lost in between.
            ASSERT_TRUE(std::equal(texts.begin(), texts.end(), written.end() - static_cast<long>(texts.size())))
                << maximum << " " << i;
            ASSERT_EQ(r.log.Check(true), ZRN_STATUS_OK) << maximum << " " << i << " first " << r.log.GetFirstOffset() << " end " << r.log.GetEndOffset() << " size " << text.size();
        }
    }
}

TEST(ReaderWriterLogBinary, HeadersThatDoNotValidateAreInvalidFormat) {
    struct Case {
        const char* what;
        Bytes header;
    };
    auto header = [](uint32_t mark, uint8_t selector, uint32_t firstA, uint32_t endA, uint32_t firstB, uint32_t endB) {
        Bytes h(22);
        auto put = [&h](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(0, mark);
        h[4] = 2;
        h[5] = selector;
        put(6, firstA);
        put(10, endA);
        put(14, firstB);
        put(18, endB);
        return h;
    };
    const Case cases[] = {
        {"format mark 2", header(2, 0, 22, 22, 22, 22)},
        {"selector 2", header(1, 2, 22, 22, 22, 22)},
        {"first beyond the maximum", header(1, 0, kMax + 1, 22, 22, 22)},
        {"end beyond the maximum", header(1, 1, 22, 22, 22, kMax + 1)},
        {"first not at 22 and before end", header(1, 0, 100, 200, 22, 22)},
        {"offsets inside the header", header(1, 0, 22, 5, 22, 22)},
        {"zero offsets", header(1, 0, 0, 0, 22, 22)},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        RamLog r;
        r.Poke(0, c.header);
        EXPECT_EQ(r.log.RestartRead(), ZRN_STATUS_FILE_INVALID_FORMAT) << c.what;
        EXPECT_EQ(r.log.Check(false), ZRN_STATUS_FILE_INVALID_FORMAT) << c.what;
        EXPECT_GE(capture.Count(L"ZRN_STATUS_FILE_INVALID_FORMAT at ReaderWriterLogBinary.cpp"), 1u) << c.what;
        ZRN_LogEntry e;
        EXPECT_EQ(r.log.ReadNextRecord(e), ZRN_STATUS_NO_MORE_ITEMS) << c.what;
    }
    // The copy that the selector does not name may hold anything.
    RamLog good;
    good.Poke(0, header(1, 1, 0, 0, 22, 22));
    good.Poke(22, Bytes(4, 0xFF));
    EXPECT_EQ(good.log.Check(true), ZRN_STATUS_OK);
    // Deep, the first record must have a category: erased space there is not a log.
    RamLog deep;
    deep.Poke(0, header(1, 0, 22, 64, 22, 22));
    deep.Poke(22, Bytes(4, 0xFF));
    EXPECT_EQ(deep.log.Check(false), ZRN_STATUS_OK);
    EXPECT_EQ(deep.log.Check(true), ZRN_STATUS_FILE_INVALID_FORMAT);
    // A stream too short for a header.
    LogCapture capture;
    ZRN_BufferRam tiny;
    uint32_t n = 3;
    tiny.Write("\x01\x00\x00", n);
    ZRN_ReaderWriterLogBinary reader(0, 0);
    reader.Attach(&tiny, false);
    EXPECT_EQ(reader.RestartRead(), ZRN_STATUS_FILE_INVALID_FORMAT);
}

TEST(ReaderWriterLogBinary, DamagedRecordsEndTheReadingInsteadOfLooping) {
    LogCapture capture;
    {
        // A stored length above 8192.
        RamLog r;
        ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
        ASSERT_EQ(Append(r.log, 1, 1, L"one"), ZRN_STATUS_OK);
        ASSERT_EQ(Append(r.log, 1, 2, L"two"), ZRN_STATUS_OK);
        r.Poke(22 + 23 + 16, {0x01, 0x20, 0x00, 0x00});  // 8193
        std::vector<std::wstring> texts;
        EXPECT_EQ(ReadAll(r.log, texts), ZRN_STATUS_FILE_INVALID_FORMAT);
        EXPECT_EQ(texts, std::vector<std::wstring>{L"one"});
    }
    {
        // A record that claims to run past the end offset.
        RamLog r;
        ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
        ASSERT_EQ(Append(r.log, 1, 1, L"one"), ZRN_STATUS_OK);
        r.Poke(22 + 16, {0x10, 0x00, 0x00, 0x00});
        std::vector<std::wstring> texts;
        EXPECT_EQ(ReadAll(r.log, texts), ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // Random bytes after a valid wrapped header: the reading always ends.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        RamLog r(2048, 2048);
        Bytes junk(2048);
        for (auto& b : junk) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random() % 24);
        r.Poke(0, junk);
        r.Poke(0, {0x01, 0, 0, 0, 0, 0});
        const uint32_t first = 22 + random() % 2000, end = 22 + random() % (first - 21);
        r.Poke(6, {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8), 0, 0, static_cast<uint8_t>(end),
                   static_cast<uint8_t>(end >> 8), 0, 0});
        std::vector<std::wstring> texts;
        EXPECT_NE(ReadAll(r.log, texts, 5000), ZRN_STATUS_INTERNAL_ERROR) << round;
        // Appending over damage keeps the log readable.
        if (r.log.Check(false) == ZRN_STATUS_OK) {
            for (int i = 0; i < 30; ++i) Append(r.log, 2, 0, std::wstring(random() % 200, L'z'));
            EXPECT_NE(ReadAll(r.log, texts, 5000), ZRN_STATUS_INTERNAL_ERROR) << round;
        }
    }
}

// At the start-up check, a record that the reader cannot pass ends the log: the records before it
// stay readable (one log line says so), and new records follow them where a reader finds them.
TEST(ReaderWriterLogBinary, TheCheckEndsTheLogAtTheFirstRecordThatCannotBeReadAndAppendsFollowIt) {
    // Records of 20 + 80 bytes in a ring of 1000: 0..8 fill it, 9..11 wrap to 22 and drop 0..2,
    // so the older part holds 3..8 (from 322) and the newer part 9..11 (22 up to 322).
    auto text = [](int i) {
        wchar_t t[81];
        std::swprintf(t, 81, L"%080d", i);
        return std::wstring(t);
    };
    auto texts = [&](std::initializer_list<int> numbers) {
        std::vector<std::wstring> out;
        for (int i : numbers) out.push_back(i < 0 ? L"new" : text(i));
        return out;
    };
    struct Case {
        const char* what;
        int records;         // written before the damage
        uint32_t offset;     // where the damage goes
        Bytes bytes;         // what it is
        std::vector<std::wstring> kept;
    } cases[] = {
        {"length above 8192", 3, 22 + 100 + 16, {0x01, 0x20, 0, 0}, texts({0})},
        {"erased mark in the used area", 3, 22 + 100, {0xFF, 0xFF, 0xFF, 0xFF}, texts({0})},
        {"record past the end", 3, 22 + 200 + 16, {0xF0, 0, 0, 0}, texts({0, 1})},
        {"first record", 3, 22 + 16, {0xFF, 0xFF, 0, 0}, {}},
        {"older part of a wrapped log", 12, 522 + 16, {0x01, 0x20, 0, 0}, texts({3, 4})},
        {"newer part of a wrapped log", 12, 122, {0xFF, 0xFF, 0xFF, 0xFF}, texts({3, 4, 5, 6, 7, 8, 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RamLog r(1000, 1000);
        ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
        for (int i = 0; i < c.records; ++i) ASSERT_EQ(Append(r.log, 1, 0, text(i)), ZRN_STATUS_OK);
        r.Poke(c.offset, c.bytes);
        // The next start of the program.
        ZRN_ReaderWriterLogBinary log(1000, 2);
        log.Attach(&r.stream, false);
        LogCapture capture;
        EXPECT_EQ(log.Check(true), ZRN_STATUS_OK);
        EXPECT_EQ(capture.Count(L"The persistent device log is damaged"), 1u);
        std::vector<std::wstring> read;
        EXPECT_EQ(ReadAll(log, read), ZRN_STATUS_NO_MORE_ITEMS);
        EXPECT_EQ(read, c.kept);
        ASSERT_EQ(Append(log, 3, 0, L"new"), ZRN_STATUS_OK);
        std::vector<std::wstring> after = c.kept;
        after.push_back(L"new");
        EXPECT_EQ(ReadAll(log, read), ZRN_STATUS_NO_MORE_ITEMS);
        EXPECT_EQ(read, after);
        // A sound log passes the check as it is.
        capture.Clear();
        EXPECT_EQ(log.Check(true), ZRN_STATUS_OK);
        EXPECT_EQ(capture.Count(L"damaged"), 0u);
    }
}

TEST(ReaderWriterLogBinary, AFailedWriteLeavesTheOffsetsAndTheStoredHeaderAsTheyWere) {
    LogCapture capture;
    // The stream is shorter than the maximum claims: the record does not fit in it.
    RamLog r(100, kMax);
    ASSERT_EQ(r.log.EraseAll(), ZRN_STATUS_OK);
    ASSERT_EQ(Append(r.log, 1, 1, L"fits"), ZRN_STATUS_OK);
    const Bytes before = Slice(r.Data(), 0, 100);
    EXPECT_EQ(Append(r.log, 3, 2, std::wstring(100, L'x')), ZRN_STATUS_FILE_END_OF_FILE);
    EXPECT_EQ(Slice(r.Data(), 0, 22), Slice(before.data(), 0, 22));
    EXPECT_EQ(r.log.GetEndOffset(), 46u);
    EXPECT_EQ(r.log.GetFirstOffset(), 22u);
    ASSERT_EQ(Append(r.log, 1, 3, L"next"), ZRN_STATUS_OK);
    std::vector<std::wstring> texts;
    EXPECT_EQ(ReadAll(r.log, texts), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"fits", L"next"}));
    // A record larger than the whole data area is refused.
    RamLog small(256, 256);
    ASSERT_EQ(small.log.EraseAll(), ZRN_STATUS_OK);
    EXPECT_EQ(Append(small.log, 1, 1, std::wstring(256 - 22 - 20 + 1, L'x')), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(Append(small.log, 1, 1, std::wstring(256 - 22 - 20, L'x')), ZRN_STATUS_OK);
    // Without a stream.
    ZRN_ReaderWriterLogBinary none(kMax, 2);
    EXPECT_EQ(Append(none, 1, 1, L"x"), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(none.EraseAll(), ZRN_STATUS_INVALID_CALL);
    ZRN_LogEntry e;
    EXPECT_EQ(none.ReadNextRecord(e), ZRN_STATUS_INVALID_CALL);
}

namespace {
// A stream that, while a record is written, appends once more to the same log from the same
// thread, as a failure logged by a file stream does through the process-wide log.
class ReenteringStream : public ZRN_BufferRamFixed {
public:
    ReenteringStream() : ZRN_BufferRamFixed(kMax) {}
    ZRN_Status Write(const void* data, uint32_t& length) override {
        if (m_log && length > 22) {
            ZRN_LogEntry nested;
            ::Fill(nested, 3, 0, L"nested");
            m_nestedResult = m_log->AppendEntry(nested);
            ++m_nestedCalls;
        }
        return ZRN_BufferRamFixed::Write(data, length);
    }
    ZRN_ReaderWriterLogBinary* m_log = nullptr;
    ZRN_Status m_nestedResult = ZRN_STATUS_INTERNAL_ERROR;
    int m_nestedCalls = 0;
};
}  // namespace

TEST(ReaderWriterLogBinary, AnAppendNestedOnTheSameThreadWritesNothing) {
    ReenteringStream stream;
    ZRN_ReaderWriterLogBinary log(kMax, 2);
    log.Attach(&stream, false);
    ASSERT_EQ(log.EraseAll(), ZRN_STATUS_OK);
    stream.m_log = &log;
    ASSERT_EQ(Append(log, 1, 1, L"outer record"), ZRN_STATUS_OK);
    EXPECT_EQ(stream.m_nestedCalls, 1);
    EXPECT_EQ(stream.m_nestedResult, ZRN_STATUS_OK);
    stream.m_log = nullptr;
    std::vector<std::wstring> texts;
    EXPECT_EQ(ReadAll(log, texts), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(texts, std::vector<std::wstring>{L"outer record"});
}

TEST(ReaderWriterLogBinary, ResetLiftsTheSizeLimit) {
    ZRN_BufferRam ram;
    ZRN_ReaderWriterLogBinary log(64, 1);
    log.Attach(&ram, false);
    ASSERT_EQ(log.Reset(), ZRN_STATUS_OK);
    EXPECT_EQ(log.GetMaximum(), 0xFFFFFFFFu);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Append(log, 0, 0, std::wstring(100, L'r')), ZRN_STATUS_OK);
    std::vector<std::wstring> texts;
    EXPECT_EQ(ReadAll(log, texts), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(texts.size(), 100u);
}

TEST(ReaderWriterLogBinary, AttachDeletesOnlyAnOwnedStream) {
    struct Counted : ZRN_BufferRam {
        explicit Counted(int& deleted) : m_deleted(deleted) {}
        ~Counted() override { ++m_deleted; }
        int& m_deleted;
    };
    int deleted = 0;
    Counted borrowed(deleted);
    {
        ZRN_ReaderWriterLogBinary log(kMax, 2);
        log.Attach(new Counted(deleted), true);
        log.Attach(&borrowed, false);  // deletes the owned one
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(log.GetStream(), &borrowed);
        log.Attach(new Counted(deleted), true);
        EXPECT_EQ(deleted, 1);  // the borrowed one is left alone
    }
    EXPECT_EQ(deleted, 2);
}

// The operations log lives in the user's application data, where an installed program may write.
TEST(ReaderWriterLogBinary, TheProcessLogRecordsSystemErrorAndAbortLinesInCorvaneOplog) {
    TempFolder data;
    ScopedEnv dataHome("XDG_DATA_HOME", data.Path().c_str());
    const std::string file = data.Path() + "/ZOV/CorvaneOplog";
    ZRN_FilePath path;
    path.Assign(ZRN_Utf8ToWide(file).c_str());
    static ZRN_SourceFile source(L"common/core/Sample.cpp");
    {
        LogCapture capture;
        capture.Log().SetFlags(ZRN_Log::ZRN_LOG_FLAG_OPERATIONS_LOG, false);
        EXPECT_EQ(capture.Count(L"The persistent device log was not valid and has been erased."), 1u);
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        for (uint32_t category = 0; category < ZRN_LOG_CATEGORY_COUNT; ++category)
            ZRN_LogSite(source, 10).Print(category, L"line of category %d", static_cast<int>(category));
        // Cleared, the flag stops the recording; the file stays open.
        capture.Log().ClearFlags(ZRN_Log::ZRN_LOG_FLAG_OPERATIONS_LOG, false);
        ZRN_LogSite(source, 11).Print(ZRN_LOG_ERROR, L"not recorded");
        capture.Log().SetFlags(ZRN_Log::ZRN_LOG_FLAG_OPERATIONS_LOG, false);
        ZRN_LogSite(source, 12).Print(ZRN_LOG_ABORT, L"recorded again");
    }
    {
        // The next run finds a valid log and adds to it.
        LogCapture capture;
        capture.Log().SetFlags(ZRN_Log::ZRN_LOG_FLAG_OPERATIONS_LOG, false);
        EXPECT_EQ(capture.Count(L"has been erased"), 0u);
        ZRN_LogSite(source, 13).Print(ZRN_LOG_SYSTEM, L"second run");
    }
    ZRN_BufferDiskFile stream;
    ASSERT_EQ(stream.Open(path.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ, ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING),
              ZRN_STATUS_OK);
    ZRN_ReaderWriterLogBinary reader(0, 0);
    reader.Attach(&stream, false);
    std::vector<std::wstring> texts;
    EXPECT_EQ(ReadAll(reader, texts), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(reader.GetVersion(), 2);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"line of category 1", L"line of category 3", L"line of category 4",
                                                L"recorded again", L"second run"}));
    stream.Close();
}
