// The operations log of a camera: records of the binary record log in file order, a damaged
// record, entries that callers hold across a new load, and the camera's factory seam.
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include "camera/IDeviceOperationsLog.h"
#include "core/BufferRam.h"
#include "core/LogEntry.h"
#include "core/ReaderWriterLogBinary.h"
#include "properties/DeviceOperationsLog.h"
#include "support/LogCapture.h"
#include "support/OperationsLogFile.h"

namespace {

// The file of OperationsLogFile in a RAM buffer.
void LogFile(ZRN_BufferRam& file, const std::vector<std::wstring>& texts, uint8_t logType, bool cut = false) {
    // The record texts become one string in memory, and the RAM buffer then gets its bytes; with
    // cut set, the last record is left incomplete.
    const std::string bytes = OperationsLogFile(texts, logType, nullptr, cut);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    file.Write(bytes.data(), size);
}

// Returns a copy of the text, taken before Release gives back the reference that GetEntry handed
// out. A failed lookup yields an empty string, so expected texts must not be empty.
std::wstring TextAt(ZRN_DeviceOperationsLog& log, int32_t index) {
    ZRN_LogEntry* entry = nullptr;
    if (log.GetEntry(index, &entry) != ZRN_STATUS_OK) return L"";
    std::wstring text = entry->m_text;
    entry->Release();
    return text;
}

}  // namespace

TEST(DeviceOperationsLog, LoadsRecordsInFileOrder) {
    ZRN_DeviceOperationsLog log;
    ZRN_BufferRam file;
    // The tests give the type by enumerator or as a plain number: PERSISTENT reads back as 2 and
    // DYNAMIC as 1.
    LogFile(file, {L"one", L"two", L"three"}, ZRN_ReaderWriterLogBinary::ZRN_OLT_PERSISTENT);
    ASSERT_EQ(ZRN_STATUS_OK, log.Load(file));
    ASSERT_EQ(3u, log.GetEntryCount());
    EXPECT_EQ(2, log.GetLogType());
    EXPECT_EQ(L"one", TextAt(log, 0));
    EXPECT_EQ(L"three", TextAt(log, 2));

    LogCapture capture;
    // Three records make 0 to 2 the valid indexes, so -1 and 3 are the nearest values outside on
    // either side.
    for (int32_t index : {-1, 3}) {
        // A non-null start value, not dereferenced, lets the check below prove that a refused
        // lookup sets the pointer to null.
        ZRN_LogEntry* entry = reinterpret_cast<ZRN_LogEntry*>(&log);
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, log.GetEntry(index, &entry)) << index;
        EXPECT_EQ(nullptr, entry) << index;
    }
    EXPECT_EQ(ZRN_STATUS_OK, log.Clear());
    EXPECT_EQ(0u, log.GetEntryCount());
    // Clear resets the type along with the entries, so 0 stands for a log with nothing loaded.
    EXPECT_EQ(0, log.GetLogType());
}

TEST(DeviceOperationsLog, RecordCutShortKeepsTheRecordsBeforeIt) {
    ZRN_DeviceOperationsLog log;
    ZRN_BufferRam file;
    LogFile(file, {L"one", L"two", L"three", L"four is cut"}, ZRN_ReaderWriterLogBinary::ZRN_OLT_DYNAMIC, true);
    LogCapture capture;
    // The load reports failure yet keeps what it had read: with the fourth record cut, three
    // entries and the log type remain, and one message is logged.
    EXPECT_NE(ZRN_STATUS_OK, log.Load(file));
    EXPECT_EQ(3u, log.GetEntryCount());
    EXPECT_EQ(1, log.GetLogType());
    EXPECT_EQ(1u, capture.Count(L"Error reading complete log.  A partial log may be available"));
}

TEST(DeviceOperationsLog, HeldEntryOutlivesANewLoad) {
    ZRN_DeviceOperationsLog log;
    ZRN_BufferRam first;
    LogFile(first, {L"first load"}, 1);
    ASSERT_EQ(ZRN_STATUS_OK, log.Load(first));
    ZRN_LogEntry* held = nullptr;
    // This reference is kept across the second Load, which replaces the list. The entry must stay
    // readable until the matching Release at the end.
    ASSERT_EQ(ZRN_STATUS_OK, log.GetEntry(0, &held));
    ZRN_BufferRam second;
    LogFile(second, {L"a", L"b"}, 2);
    ASSERT_EQ(ZRN_STATUS_OK, log.Load(second));
    EXPECT_EQ(2u, log.GetEntryCount());
    EXPECT_EQ(L"first load", held->m_text);
    held->Release();
}

TEST(DeviceOperationsLog, CamerasGetOneThroughTheFactory) {
    // Without an installed factory Create returns null, so this check needs every earlier test to
    // have removed its own.
    EXPECT_EQ(nullptr, ZRN_IDeviceOperationsLog::Create());
    ZRN_DeviceOperationsLog::InstallFactory();
    ZRN_IDeviceOperationsLog* made = ZRN_IDeviceOperationsLog::Create();
    // Removing the factory does not affect the object already made, which belongs to the caller
    // and is deleted below.
    ZRN_IDeviceOperationsLog::SetFactory(nullptr);
    EXPECT_NE(nullptr, dynamic_cast<ZRN_DeviceOperationsLog*>(made));
    delete made;
}

TEST(ThreadsDeviceOperationsLog, LoadsWhileTheListIsRead) {
    ZRN_DeviceOperationsLog log;
    ZRN_BufferRam files[2];
    LogFile(files[0], {L"a", L"b", L"c"}, 1);
    LogFile(files[1], {L"d"}, 2);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        // Even passes load three entries and odd passes one, so the last valid index jumps between
        // 2 and 0 while the main thread reads.
        for (int i = 0; i < 200; ++i) log.Load(files[i % 2]);
        done = true;
    });
    while (!done) {
        const uint32_t count = log.GetEntryCount();
        ZRN_LogEntry* entry = nullptr;
        // The count may be stale; the index is checked again under the lock.
        if (count > 0 && log.GetEntry(static_cast<int32_t>(count) - 1, &entry) == ZRN_STATUS_OK) {
            // A count of 3 can be followed by a load of one entry; index 2 is then refused and the
            // pass is skipped. An entry that is handed out must be complete.
            EXPECT_FALSE(entry->m_text.empty());
            entry->Release();
        }
    }
    // The thread uses the log and the files by reference, so it must end before they leave scope;
    // destroying a joinable std::thread would also terminate the program.
    loader.join();
}
