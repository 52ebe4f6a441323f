// The record log reader on damaged images: the image is read to its end as a device's log is
// (the reading always ends), then checked as the process's log is at start-up; a log that passes
// the check takes new records and reads back with every one of them last.
#include <cstring>
#include <string>
#include <vector>
#include "core/BufferRamFixed.h"
#include "core/LogEntry.h"
#include "core/ReaderWriterLogBinary.h"
#include "support/FuzzTarget.h"

namespace {
size_t ReadAll(ZRN_ReaderWriterLogBinary& log, std::vector<std::wstring>* texts) {
    size_t count = 0;
    if (log.RestartRead() != ZRN_STATUS_OK) return 0;
    ZRN_LogEntry entry;
    while (log.ReadNextRecord(entry) == ZRN_STATUS_OK) {
        if (++count > 100000) __builtin_trap();  // the reading does not end
        if (texts) texts->push_back(entry.m_text);
    }
    return count;
}
}  // namespace

ZRN_FUZZ_TARGET(OperationsLogFuzz) {
    if (size < 1 || size > 40000) return 0;
    // The first byte: a maximum of the image's own size or of the process log's 30720 bytes.
    const bool ownSize = (data[0] & 1) != 0;
    ++data;
    --size;
    const uint32_t capacity = ownSize ? static_cast<uint32_t>(size) : 30720;
    if (capacity < 64) return 0;
    ZRN_BufferRamFixed image(capacity);
    std::vector<uint8_t> bytes(capacity, 0);
    std::memcpy(bytes.data(), data, std::min<size_t>(size, capacity));
    uint32_t length = capacity;
    image.WriteFromStart(bytes.data(), length, 0);

    ZRN_ReaderWriterLogBinary device(0, 0);
    device.Attach(&image, false);
    ReadAll(device, nullptr);

    ZRN_ReaderWriterLogBinary log(capacity, 2);
    log.Attach(&image, false);
    if (log.Check(true) != ZRN_STATUS_OK) return 0;
    for (int i = 0; i < 3; ++i) {
        ZRN_LogEntry entry;
        entry.m_category = 3;
        entry.m_text = L"appended " + std::to_wstring(i) + std::wstring(static_cast<size_t>(i) * 40, L'x');
        if (log.AppendEntry(entry) != ZRN_STATUS_OK) return 0;
        std::vector<std::wstring> texts;
        ReadAll(log, &texts);
        if (texts.empty() || texts.back() != entry.m_text) __builtin_trap();
    }
    return 0;
}
