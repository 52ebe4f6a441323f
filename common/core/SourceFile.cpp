/*
 * Builds a source file's shortened path and the offset of its base name on first use, with m_state
 * deciding which thread writes them.
 */
#include "core/SourceFile.h"
#include <cwchar>
#include <string>
#include <thread>

void ZRN_SourceFile::MakeShortPath() const {
    uint32_t state = STATE_EMPTY;
    // One thread alone moves the state from empty to making; the others go on to the waiting loop.
    if (m_state.compare_exchange_strong(state, STATE_MAKING, std::memory_order_acquire)) {
        ShortenPath(m_path, m_shortPath, SHORT_PATH_SIZE);
        const wchar_t* name = std::wcsrchr(m_shortPath, L'\\');
        if (!name) name = std::wcsrchr(m_shortPath, L'/');
        m_nameOffset = name ? static_cast<uint32_t>(name + 1 - m_shortPath) : 0;
        // Must come last: whoever sees READY reads the path and offset without a lock.
        m_state.store(STATE_READY, std::memory_order_release);
        return;
    }
    // Another thread makes it: a few string operations away.
    while (m_state.load(std::memory_order_acquire) != STATE_READY) std::this_thread::yield();
}

void ZRN_SourceFile::ShortenPath(const wchar_t* path, wchar_t* out, unsigned outSize) {
    std::wstring s = path ? path : L"";
    auto replaceAll = [&s](const std::wstring& from, const std::wstring& to) {
        size_t pos = 0;
        while ((pos = s.find(from, pos)) != std::wstring::npos) {
            s.replace(pos, from.size(), to);
            pos += to.size();
        }
    };
    replaceAll(L"itachi", L"");
    replaceAll(L"orvaneVideo", L"v.V.");
    // Guards the subtraction below, which would wrap at 0.
    if (outSize == 0) return;
    // A path too long for the buffer keeps its tail, so the file name survives.
    size_t n = s.size() < outSize - 1 ? s.size() : outSize - 1;
    // With room for 5, "abcdef" becomes "cdef".
    s.copy(out, n, s.size() - n);
    out[n] = 0;
}
