#pragma once
#include <string>
#include <vector>
#include "core/Log.h"
#include "core/LogEntry.h"

// Installs a fresh process-wide log that keeps its entries, for tests that read lines back.
class LogCapture {
public:
    LogCapture() {
        m_previous = ZRN_Log::GetInstance();
        m_log.SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
        ZRN_Log::SetInstance(&m_log);
    }
    ~LogCapture() { ZRN_Log::SetInstance(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    ZRN_Log& Log() { return m_log; }

    std::vector<std::wstring> Texts(int category = -1) {
        std::vector<std::wstring> out;
        size_t n = m_log.GetEntryCount();
        for (size_t i = 0; i < n; ++i) {
            ZRN_LogEntry e;
            if (m_log.GetEntry(static_cast<int32_t>(i), e) != ZRN_STATUS_OK) break;
            if (category < 0 || e.m_category == static_cast<uint32_t>(category)) out.push_back(e.m_text);
        }
        return out;
    }
    // Number of lines (in any category) that contain the text.
    size_t Count(const std::wstring& part) {
        size_t count = 0;
        for (const auto& t : Texts())
            if (t.find(part) != std::wstring::npos) ++count;
        return count;
    }
    void Clear() { m_log.Clear(); }

private:
    ZRN_Log m_log;
    ZRN_Log* m_previous;
};
