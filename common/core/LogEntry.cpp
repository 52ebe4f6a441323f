/*
 * Builds, copies and releases the log's entries, which live by reference count; the file name is a
 * pointer into the source path, so the path must outlive the entry.
 */
#include "core/LogEntry.h"
#include <cwchar>

ZRN_LogEntry::ZRN_LogEntry(uint32_t category, const wchar_t* sourcePath, int line, std::wstring text)
    : m_category(category), m_text(std::move(text)), m_sourcePath(sourcePath),
      m_fileName(FileNameOf(sourcePath)), m_line(line) {
    m_time.SetUtcNow();
}

void ZRN_LogEntry::Release() {
    // fetch_sub returns the old count, so 1 means this was the last reference.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// The reference count stays the target's own.
void ZRN_LogEntry::CopyFrom(const ZRN_LogEntry& other) {
    m_category = other.m_category;
    m_sequence = other.m_sequence;
    m_tick = other.m_tick;
    m_time = other.m_time;
    m_text = other.m_text;
    m_sourcePath = other.m_sourcePath;
    m_fileName = other.m_fileName;
    m_line = other.m_line;
}

const wchar_t* ZRN_LogEntry::FileNameOf(const wchar_t* path) {
    if (!path) return nullptr;
    const wchar_t* name = std::wcsrchr(path, L'\\');
    if (!name) name = std::wcsrchr(path, L'/');
    return name ? name + 1 : path;
}

// The pointers stay in the queue, so the caller must clear it afterwards.
void ReleaseLogEntryRange(std::deque<ZRN_LogEntry*>::iterator first, std::deque<ZRN_LogEntry*>::iterator last) {
    for (; first != last; ++first) {
        if (*first) (*first)->Release();
    }
}
