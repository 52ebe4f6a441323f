#pragma once
#include <atomic>
#include <cstdint>

// Re-entrant lock whose unlock takes the token that Lock returned: the token is the new depth,
// and only an unlock with the current depth leaves one level. Stale or zero tokens do nothing.
//
// The first level takes a word that a thread which finds it taken sleeps on (a futex); the
// holder's further levels only count. Uncontended, a lock and an unlock are one atomic step
// each, with no system call.
class ZRN_CriticalSection {
public:
    ZRN_CriticalSection() = default;
    ZRN_CriticalSection(const ZRN_CriticalSection&) = delete;
    ZRN_CriticalSection& operator=(const ZRN_CriticalSection&) = delete;

    void Lock(int& token);
    void Unlock(int& token);
    // Depth held by the calling thread (0 when another thread or nobody holds it).
    int GetDepth() const;

private:
    // 0 free, 1 held, 2 held with a thread asleep on it or about to be.
    std::atomic<uint32_t> m_word{0};
    // Written only by the holder (its id while it holds the lock, 0 before it leaves), so a thread
    // that reads its own id here holds the lock.
    std::atomic<unsigned long> m_owner{0};
    // Read and written only by the holder.
    int m_depth = 0;
};

// Scoped use of a ZRN_CriticalSection with the token pattern.
class ZRN_Lock {
public:
    explicit ZRN_Lock(ZRN_CriticalSection& cs) : m_cs(cs) { m_cs.Lock(m_token); }
    ~ZRN_Lock() { m_cs.Unlock(m_token); }
    void Unlock() { m_cs.Unlock(m_token); }
    ZRN_Lock(const ZRN_Lock&) = delete;
    ZRN_Lock& operator=(const ZRN_Lock&) = delete;

private:
    ZRN_CriticalSection& m_cs;
    int m_token = 0;
};
