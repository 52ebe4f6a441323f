#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "core/BufferRamFixed.h"
#include "core/LogEntry.h"
#include "core/ReaderWriterLogBinary.h"
#include "core/Timestamp.h"

// An operations log file as a camera sends it, written by the binary record log: the texts as
// Error records of the log type given, each stamped with the time given (yyyy/mm/dd hh:mm:ss;
// none: no time). With cut, the last record claims more text than the file holds.
inline std::string OperationsLogFile(const std::vector<std::wstring>& texts, uint8_t logType,
                                     const wchar_t* time = nullptr, bool cut = false) {
    constexpr uint32_t kCapacity = 4096;
    ZRN_BufferRamFixed image(kCapacity);
    std::vector<uint8_t> zero(kCapacity, 0);
    uint32_t n = kCapacity;
    image.WriteFromStart(zero.data(), n, 0);
    ZRN_ReaderWriterLogBinary writer(kCapacity, logType);
    writer.Attach(&image, false);
    EXPECT_EQ(ZRN_STATUS_OK, writer.EraseAll());
    uint32_t last = 0;
    for (const std::wstring& text : texts) {
        last = writer.GetEndOffset();
        ZRN_LogEntry entry;
        entry.m_category = 3;
        entry.m_text = text;
        if (time) {
            EXPECT_EQ(ZRN_STATUS_OK, entry.m_time.Parse(time, ZRN_Timestamp::ZRN_FORM_LOG));
        }
        EXPECT_EQ(ZRN_STATUS_OK, writer.AppendEntry(entry));
    }
    const uint32_t length = writer.GetEndOffset();
    writer.Attach(nullptr, false);
    if (cut) {
        // The text length field of the last record.
        uint8_t* record = const_cast<uint8_t*>(image.GetData()) + last;
        record[16] = 0xE8;
        record[17] = 0x03;
    }
    return std::string(reinterpret_cast<const char*>(image.GetData()), length);
}
