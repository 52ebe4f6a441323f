#pragma once
#include <atomic>
#include <mutex>

// Re-entrant lock whose unlock takes the token that Lock returned: the token is the new depth,
// and only an unlock with the current depth leaves one level. Stale or zero tokens do nothing.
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
    std::recursive_mutex m_mutex;
    std::atomic<int> m_depth{0};
    std::atomic<unsigned long> m_owner{0};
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
