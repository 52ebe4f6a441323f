/*
 * Turns log calls into reference-counted entries and hands each to as many as three places: the
 * memory queue, the persistent operations log and one observer. Write and WriteText filter without
 * the lock, take it, make the text and pass the token on to Add, which numbers and stores the
 * entry, unlocks and only then calls the observer. The queue, format buffers and operations log
 * are used under m_lock; the categories, flags, callback and instance pointer are atomics that can
 * be read without it.
 */
#include "core/Log.h"
#include <algorithm>
#include <cwchar>
#include "core/BufferDiskFile.h"
#include "core/FilePath.h"
#include "core/LogCallback.h"
#include "core/LogSite.h"
#include "core/ReaderWriterLogBinary.h"

ZRN_SOURCE_FILE();

namespace {
// Not owned: nothing here deletes it, and it is null until SetInstance is called.
std::atomic<ZRN_Log*> g_instance{nullptr};
// Bytes of the persistent operations log "CorvaneOplog", kept in the user's application data (the
// program's own folder is read-only once the program is installed).
constexpr uint32_t OPERATIONS_LOG_SIZE = 30720;
}

ZRN_Log::ZRN_Log() {
    for (auto& e : m_enabled) e.store(true, std::memory_order_relaxed);
    m_buffer[0] = 0;
}

// Only the queue's references are dropped; an entry somebody else still holds lives on.
ZRN_Log::~ZRN_Log() {
    int token = 0;
    m_lock.Lock(token);
    ReleaseLogEntryRange(m_entries.begin(), m_entries.end());
    m_entries.clear();
    delete m_operationsLog;  // closes its file
    m_operationsLog = nullptr;
    m_lock.Unlock(token);
}

ZRN_Log* ZRN_Log::GetInstance() { return g_instance.load(std::memory_order_acquire); }

void ZRN_Log::SetInstance(ZRN_Log* log) { g_instance.store(log, std::memory_order_release); }

void ZRN_Log::SetCallback(ZRN_LogCallback* callback) { m_callback.store(callback, std::memory_order_release); }

// The callers' "%s" means a wide string, while the C library reads it as a narrow one. "%-5s %d%%"
// becomes "%-5ls %d%%", and "%hs" keeps its h and stays narrow. A null format gives an empty
// result.
void ZRN_Log::RewriteFormat(const wchar_t* format, std::wstring& out) {
    out.clear();
    if (!format) return;
    const wchar_t* p = format;
    while (*p) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == L'%') {
            out += *p++;
            continue;
        }
        while (*p && std::wcschr(L"-+ #0'", *p)) out += *p++;
        while (*p && ((*p >= L'0' && *p <= L'9') || *p == L'*')) out += *p++;
        if (*p == L'.') {
            out += *p++;
            while (*p && ((*p >= L'0' && *p <= L'9') || *p == L'*')) out += *p++;
        }
        bool hasLength = false;
        // wcschr also finds the set's own terminating null, so the test of *p is what stops at the
        // end of the format.
        while (*p && std::wcschr(L"hlLqjzt", *p)) {
            hasLength = true;
            out += *p++;
        }
        if (*p == L's' || *p == L'S') {
            if (!hasLength) out += L'l';
            out += L's';
            ++p;
        } else if (*p) {
            out += *p++;
        }
    }
}

bool ZRN_Log::IsTextWanted(uint32_t category, uint32_t lockedFlags) const {
    return m_enabled[category].load(std::memory_order_relaxed) ||
           (lockedFlags & (ZRN_LOG_FLAG_KEEP_ENTRIES | ZRN_LOG_FLAG_OPERATIONS_LOG)) != 0;
}

// Reads the flag again because it may have changed since WouldRecord looked without the lock.
// After false the caller holds nothing and must not unlock.
bool ZRN_Log::LockUnlessMuted(int& token, uint32_t& lockedFlags) {
    m_lock.Lock(token);
    lockedFlags = m_flags.load(std::memory_order_relaxed);
    if (!(lockedFlags & ZRN_LOG_FLAG_MUTED)) return true;
    m_lock.Unlock(token);
    return false;
}

void ZRN_Log::Write(const wchar_t* sourcePath, int line, uint32_t category, const wchar_t* format, va_list args) {
    int token = 0;
    uint32_t lockedFlags = 0;
    // WouldRecord goes first: it also checks the range of category, which IsTextWanted uses as an
    // index.
    if (!WouldRecord(category) || !LockUnlessMuted(token, lockedFlags)) return;
    std::wstring text;
    if (IsTextWanted(category, lockedFlags)) {
        // m_format and m_buffer are shared by all writers, so the text is made under the lock.
        RewriteFormat(format, m_format);
        va_list copy;
        va_copy(copy, args);
        int n = std::vswprintf(m_buffer, MAX_TEXT + 1, m_format.c_str(), copy);
        va_end(copy);
        m_buffer[MAX_TEXT] = 0;
        // A negative result means either a text too long or a bad conversion. A buffer filled with
        // MAX_TEXT characters is taken as the first and kept as cut.
        if (n < 0 && std::wcslen(m_buffer) < MAX_TEXT) {
            // Not a cut text but a formatting failure: keep the format itself.
            text.assign(format ? format : L"", 0, MAX_TEXT);
        } else {
            text.assign(m_buffer);
        }
    }
    Add(sourcePath, line, category, std::move(text), lockedFlags, token);
}

// Where the text has no null, find returns npos and the minimum falls to its length or MAX_TEXT. A
// text of 3000 characters is cut to 2048.
void ZRN_Log::WriteText(const wchar_t* sourcePath, int line, uint32_t category, std::wstring text) {
    int token = 0;
    uint32_t lockedFlags = 0;
    if (!WouldRecord(category) || !LockUnlessMuted(token, lockedFlags)) return;
    // As a "%s" of the text would come out: up to its first null character, cut to MAX_TEXT.
    if (IsTextWanted(category, lockedFlags))
        text.resize(std::min({text.find(L'\0'), text.size(), static_cast<size_t>(MAX_TEXT)}));
    else
        text.clear();
    Add(sourcePath, line, category, std::move(text), lockedFlags, token);
}

// Must be entered with the lock held and returns with it released. The entry starts with one
// reference, which belongs to this method and keeps it alive through OnEntry even if Clear empties
// the queue meanwhile; the queue takes a second one.
void ZRN_Log::Add(const wchar_t* sourcePath, int line, uint32_t category, std::wstring text, uint32_t lockedFlags,
                  int& token) {
    auto* entry = new ZRN_LogEntry(category, sourcePath, line, std::move(text));
    entry->m_sequence = ++m_lastSequence;
    if (lockedFlags & ZRN_LOG_FLAG_KEEP_ENTRIES) {
        entry->AddRef();
        m_entries.push_back(entry);
    }
    RecordOperation(entry, lockedFlags);
    m_lock.Unlock(token);

    OnEntry(entry);
    entry->Release();

    token = 0;
    m_lock.Lock(token);
    // Trimmed only now, after the observer, so the queue can briefly exceed MAX_ENTRIES. With 2049
    // entries the oldest one goes.
    while (m_entries.size() > MAX_ENTRIES) {
        ZRN_LogEntry* oldest = m_entries.front();
        m_entries.pop_front();
        oldest->Release();
    }
    m_lock.Unlock(token);
}

void ZRN_Log::OnEntry(ZRN_LogEntry* entry) {
    ZRN_LogCallback* cb = m_callback.load(std::memory_order_acquire);
    if (cb) cb->OnEntry(entry);
}

void ZRN_Log::Notify() {
    ZRN_LogCallback* cb = m_callback.load(std::memory_order_acquire);
    if (cb) cb->OnSettingsChanged();
}

// The flag and the operations log change under one lock, so a writer sees both or neither. Notify
// runs after the unlock.
void ZRN_Log::SetFlags(uint32_t mask, bool notify) {
    int token = 0;
    m_lock.Lock(token);
    m_flags.fetch_or(mask);
    UpdateOperationsLog();
    m_lock.Unlock(token);
    if (notify) Notify();
}

void ZRN_Log::ClearFlags(uint32_t mask, bool notify) {
    int token = 0;
    m_lock.Lock(token);
    m_flags.fetch_and(~mask);
    m_lock.Unlock(token);
    if (notify) Notify();
}

void ZRN_Log::SetCategoryEnabled(uint32_t category, bool enabled, bool notify) {
    if (category >= ZRN_LOG_CATEGORY_COUNT) return;
    m_enabled[category].store(enabled);
    if (notify) Notify();
}

bool ZRN_Log::WouldRecord(uint32_t category) const {
    if (category >= ZRN_LOG_CATEGORY_COUNT) return false;
    const uint32_t flags = m_flags.load(std::memory_order_relaxed);
    if (flags & ZRN_LOG_FLAG_MUTED) return false;
    const bool enabled = m_enabled[category].load(std::memory_order_relaxed);
    const bool keep = (flags & (ZRN_LOG_FLAG_KEEP_ENTRIES | ZRN_LOG_FLAG_OPERATIONS_LOG)) != 0;
    // Nothing would observe the entry: no queue, no operations log, no observer.
    return enabled || keep || m_callback.load(std::memory_order_relaxed) != nullptr;
}

bool ZRN_Log::IsCategoryEnabled(uint32_t category) const {
    if (category >= ZRN_LOG_CATEGORY_COUNT) return false;
    return m_enabled[category].load(std::memory_order_relaxed);
}

// Bit i stands for category i: with only 0 and 3 on, the mask is 0x9.
void ZRN_Log::GetCategoryMask(uint32_t& mask) const {
    mask = 0;
    for (uint32_t i = 0; i < ZRN_LOG_CATEGORY_COUNT; ++i)
        if (m_enabled[i].load(std::memory_order_relaxed)) mask |= 1u << i;
}

void ZRN_Log::SetCategoryMask(uint32_t mask) {
    for (uint32_t i = 0; i < ZRN_LOG_CATEGORY_COUNT; ++i) m_enabled[i].store((mask >> i) & 1u);
}

// Several names occur twice, such as "MsgHex" for 9 and 14, so a name does not identify its
// category.
const wchar_t* ZRN_Log::GetCategoryName(uint32_t category) {
    static const wchar_t* const kNames[ZRN_LOG_CATEGORY_COUNT] = {
        L"Info",   L"System",    L"Event",     L"Error",  L"Abort",     L"Cmd",
        L"RawCmd", L"RawCmdWrap", L"MsgSeq",   L"MsgHex", L"MsgParsed", L"RspParsed",
        L"RspHex", L"MsgParsed", L"MsgHex",    L"RspHex", L"RspParsed", L"Dev"};
    return category < ZRN_LOG_CATEGORY_COUNT ? kNames[category] : L"???";
}

size_t ZRN_Log::GetEntryCount() {
    int token = 0;
    m_lock.Lock(token);
    size_t n = m_entries.size();
    m_lock.Unlock(token);
    return n;
}

// Index 0 is the oldest entry, and indexes shift as old ones are dropped, while m_sequence stays.
// The copy is made under the lock, before another thread can release the entry. Without the keep
// flag the call fails even if entries remain.
ZRN_Status ZRN_Log::GetEntry(int32_t index, ZRN_LogEntry& entry) {
    int token = 0;
    m_lock.Lock(token);
    ZRN_Status st = ZRN_STATUS_OK;
    if (!(m_flags.load() & ZRN_LOG_FLAG_KEEP_ENTRIES)) st = ZRN_STATUS_INVALID_CALL;
    else if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) st = ZRN_STATUS_INVALID_PARAMETER;
    else entry.CopyFrom(*m_entries[static_cast<size_t>(index)]);
    m_lock.Unlock(token);
    return st;
}

void ZRN_Log::Clear() {
    int token = 0;
    m_lock.Lock(token);
    ReleaseLogEntryRange(m_entries.begin(), m_entries.end());
    m_entries.clear();
    m_lock.Unlock(token);
    ZRN_LogCallback* cb = m_callback.load(std::memory_order_acquire);
    if (cb) cb->OnCleared();
}

void ZRN_Log::UpdateOperationsLog() {
    const bool wanted = (m_flags.load() & ZRN_LOG_FLAG_OPERATIONS_LOG) != 0;
    if (wanted && !m_operationsLog) {
        auto* operations = new ZRN_ReaderWriterLogBinary(OPERATIONS_LOG_SIZE, ZRN_ReaderWriterLogBinary::ZRN_OLT_PERSISTENT);
        auto* file = new ZRN_BufferDiskFile;
        ZRN_FilePath path;
        ZRN_Status st = path.SetSpecialFolderPath(ZRN_FilePath::ZRN_FOLDER_APPLICATION_DATA, L"CorvaneOplog");
        if (st == ZRN_STATUS_OK)
            st = file->Open(path.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ | ZRN_BufferDiskFile::ZRN_ACCESS_WRITE,
                            ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_ALWAYS, 0600);
        if (st == ZRN_STATUS_OK) {
            // The log owns the file from here on, so deleting the log is enough to close it.
            operations->Attach(file, true);
            if (operations->Check(true) != ZRN_STATUS_OK) {
                operations->EraseAll();
                ZRN_LOG(ZRN_LOG_ERROR, L"The persistent device log was not valid and has been erased.");
            }
        } else {
            // Kept without a file, so that later changes of the flags do not try (and report)
            // again; nothing is recorded until the log lets go of it with flag 2.
            delete file;
            ZRN_LOG(ZRN_LOG_ERROR, L"The persistent device log '%s' could not be opened; nothing is recorded.",
                    path.c_str());
        }
        // Set last, so RecordOperation skips entries logged while the file is still being checked.
        m_operationsLog = operations;
    } else if (!wanted && m_operationsLog) {
        delete m_operationsLog;
        m_operationsLog = nullptr;
    }
}

void ZRN_Log::RecordOperation(ZRN_LogEntry* entry, uint32_t flags) {
    // The stream is missing when opening failed, which is why a log object alone is not enough.
    if (!(flags & ZRN_LOG_FLAG_OPERATIONS_LOG) || !m_operationsLog || !m_operationsLog->GetStream()) return;
    const uint32_t category = entry->m_category;
    if (category == ZRN_LOG_SYSTEM || category == ZRN_LOG_ERROR || category == ZRN_LOG_ABORT)
        m_operationsLog->AppendEntry(*entry);
}
