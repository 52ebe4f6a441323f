#pragma once
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include "core/Log.h"
#include "core/LogEntry.h"

// Installs a fresh process-wide log that keeps its entries, for tests that read lines back.
// Every line is kept here as well, beyond the log's own queue of MAX_ENTRIES, so that a chatty
// run (polls under a sanitizer) never pushes out the line a test looks for.
// A thread of the code under test (the Worker, a link) may have taken the log just before the
// capture ends and write to it afterwards: the capture's log is therefore never freed, only
// retired, and stays valid until the test program ends.
class LogCapture {
public:
    LogCapture() : m_log(new KeepingLog) {
        m_previous = ZRN_Log::GetInstance();
        m_log->SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
        ZRN_Log::SetInstance(m_log);
    }
    ~LogCapture() {
        ZRN_Log::SetInstance(m_previous);
        // What the log holds open goes now, as if it were deleted: its persistent operations log
        // lets go of its file once flag 2 is cleared and the flags change again.
        m_log->ClearFlags(ZRN_Log::ZRN_LOG_FLAG_OPERATIONS_LOG, false);
        m_log->SetFlags(0, false);
        static std::mutex retiredMutex;
        static auto* retired = new std::vector<ZRN_Log*>;  // reachable to the end: no leak report
        std::lock_guard<std::mutex> lock(retiredMutex);
        retired->push_back(m_log);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    ZRN_Log& Log() { return *m_log; }

    std::vector<std::wstring> Texts(int category = -1) { return m_log->Texts(category); }
    // Every line with the tick of the clock seam at which it was logged, in the order logged.
    std::vector<std::pair<uint32_t, std::wstring>> Ticked() { return m_log->Ticked(); }
    // Number of lines (in any category) that contain the text.
    size_t Count(const std::wstring& part) {
        size_t count = 0;
        for (const auto& t : Texts())
            if (t.find(part) != std::wstring::npos) ++count;
        return count;
    }
    void Clear() { m_log->Clear(); }

private:
    class KeepingLog : public ZRN_Log {
    public:
        void OnEntry(ZRN_LogEntry* entry) override {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.emplace_back(entry->m_category, entry->m_text);
                m_ticks.push_back(entry->m_tick.GetStart());
            }
            ZRN_Log::OnEntry(entry);
        }
        std::vector<std::wstring> Texts(int category) {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<std::wstring> out;
            for (const auto& [c, text] : m_lines)
                if (category < 0 || c == static_cast<uint32_t>(category)) out.push_back(text);
            return out;
        }
        std::vector<std::pair<uint32_t, std::wstring>> Ticked() {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<std::pair<uint32_t, std::wstring>> out;
            for (size_t i = 0; i < m_lines.size(); ++i) out.emplace_back(m_ticks[i], m_lines[i].second);
            return out;
        }
        void Clear() {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.clear();
                m_ticks.clear();
            }
            ZRN_Log::Clear();
        }

    private:
        std::mutex m_mutex;
        std::vector<std::pair<uint32_t, std::wstring>> m_lines;
        std::vector<uint32_t> m_ticks;
    };

    KeepingLog* m_log;
    ZRN_Log* m_previous;
};
