/*
 * Routes the program's log into a file: construction names and titles the file, Start makes the
 * object the log's callback, and OnEntry then writes the entries whose category is enabled. Stop,
 * which the destructor also runs, takes the callback away again.
 */
#include "display/VistaneLogCallback.h"
#include <string>
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/Timestamp.h"

ZRN_VistaneLogCallback::ZRN_VistaneLogCallback() {
    m_file.SetBaseName(L"_ZOVVistaneLog");
    ZRN_Timestamp now;
    now.SetLocalNow();
    std::wstring text;
    now.Format(text, ZRN_Timestamp::ZRN_FORM_LOG);
    m_file.SetTitle(L"ZOV Vistane running since " + text);
}

ZRN_VistaneLogCallback::~ZRN_VistaneLogCallback() { Stop(); }

void ZRN_VistaneLogCallback::Start(uint32_t logFlags) {
    ZRN_Log* log = ZRN_Log::GetInstance();
    if (!log) return;
    log->SetCategoryMask(logFlags);
    if (logFlags != 0) {
        log->SetCallback(this);
        m_installed = true;
    } else {
        // Nobody reads the entries: the log keeps none.
        log->ClearFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, true);
    }
}

void ZRN_VistaneLogCallback::Stop() {
    // An object that never installed itself must not clear the log's callback, which may then
    // belong to another observer.
    if (!m_installed) return;
    ZRN_Log* log = ZRN_Log::GetInstance();
    if (log) log->SetCallback(nullptr);
    m_installed = false;
}

void ZRN_VistaneLogCallback::OnEntry(ZRN_LogEntry* entry) {
    ZRN_Log* log = ZRN_Log::GetInstance();
    if (!entry || !log || !log->IsCategoryEnabled(entry->m_category)) return;
    m_file.Write(entry);
}

void ZRN_VistaneLogCallback::OnSettingsChanged() {}

void ZRN_VistaneLogCallback::OnCleared() {}
