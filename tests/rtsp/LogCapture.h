#pragma once
#include <string>
#include <vector>
#include "core/Log.h"
#include "core/LogEntry.h"

// The process log replaced for a test, every category kept, so that its lines can be read back.
class LogCapture {
public:
    LogCapture() : m_previous(ZRN_Log::GetInstance()) {
        m_log.SetCategoryMask(0x3FFFF);
        m_log.SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
        ZRN_Log::SetInstance(&m_log);
    }
    ~LogCapture() { ZRN_Log::SetInstance(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines of one category, or of all (-1).
    std::vector<std::wstring> Lines(int category = -1) {
        std::vector<std::wstring> lines;
        size_t count = m_log.GetEntryCount();
        for (size_t i = 0; i < count; ++i) {
            ZRN_LogEntry entry;
            if (m_log.GetEntry(static_cast<int32_t>(i), entry) != ZRN_STATUS_OK) continue;
            if (category < 0 || entry.m_category == static_cast<uint32_t>(category)) lines.push_back(entry.m_text);
        }
        return lines;
    }
    bool Contains(const std::wstring& text) {
        for (const std::wstring& line : Lines())
            if (line.find(text) != std::wstring::npos) return true;
        return false;
    }

private:
    ZRN_Log m_log;
    ZRN_Log* m_previous;
};
