#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include "core/CriticalSection.h"
#include "core/Status.h"

// A named pool of at most 10 idle objects of one class (protocol codecs, notify tasks). Objects
// are reset when they come back (T::Reset) and handed out as they are. A pool that refuses an
// object (full, or its reset failed) answers the status and the caller deletes the object.
template <typename T>
class ZRN_ObjectPool {
public:
    static constexpr uint32_t CAPACITY = 10;

    explicit ZRN_ObjectPool(const wchar_t* name) : m_name(name) {}
    ~ZRN_ObjectPool() {
        ZRN_Lock lock(m_lock);
        const uint32_t idle = m_idle.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < idle; ++i) {
            delete m_slots[i];
            m_slots[i] = nullptr;
        }
        m_idle.store(0, std::memory_order_relaxed);
        m_name.clear();
    }
    ZRN_ObjectPool(const ZRN_ObjectPool&) = delete;
    ZRN_ObjectPool& operator=(const ZRN_ObjectPool&) = delete;

    // An idle object, or null (counted as created) when the caller must allocate one.
    T* Get() {
        ZRN_Lock lock(m_lock);
        uint32_t idle = m_idle.load(std::memory_order_relaxed);
        if (idle == 0) {
            ++m_created;
            return nullptr;
        }
        T* object = m_slots[--idle];
        m_slots[idle] = nullptr;
        m_idle.store(idle, std::memory_order_relaxed);
        ++m_reused;
        return object;
    }

    // Takes the object back (the caller's pointer is cleared first); not 0 when refused. The
    // object is reset outside the pool's lock: it is the caller's alone until it is in a slot,
    // and a thread that wants an object from the pool meanwhile does not wait for the reset.
    ZRN_Status Return(T*& object) {
        T* returned = object;
        object = nullptr;
        if (!returned) return ZRN_STATUS_INVALID_PARAMETER;
        // A full pool refuses before the reset; the count is checked again once the lock is held.
        if (m_idle.load(std::memory_order_relaxed) >= CAPACITY) return Refuse(ZRN_STATUS_NO_MORE_ITEMS);
        const ZRN_Status st = returned->Reset();
        if (st != ZRN_STATUS_OK) return Refuse(st);
        ZRN_Lock lock(m_lock);
        const uint32_t idle = m_idle.load(std::memory_order_relaxed);
        if (idle >= CAPACITY) {  // filled meanwhile (by other threads, or by the reset itself)
            ++m_refused;
            return ZRN_STATUS_NO_MORE_ITEMS;
        }
        m_slots[idle] = returned;
        m_idle.store(idle + 1, std::memory_order_relaxed);
        if (idle + 1 > m_highWater) m_highWater = idle + 1;
        ++m_returned;
        return ZRN_STATUS_OK;
    }

    struct Counters {
        uint32_t idle, highWater, created, refused, reused, returned;
    };
    Counters GetCounters() {
        ZRN_Lock lock(m_lock);
        return {m_idle.load(std::memory_order_relaxed), m_highWater, m_created, m_refused, m_reused, m_returned};
    }
    const std::wstring& GetName() const { return m_name; }

private:
    ZRN_Status Refuse(ZRN_Status status) {
        ZRN_Lock lock(m_lock);
        ++m_refused;
        return status;
    }

    std::wstring m_name;
    ZRN_CriticalSection m_lock;
    T* m_slots[CAPACITY] = {};
    // Changed under the lock; read without it only for the early refusal of a full pool.
    std::atomic<uint32_t> m_idle{0};
    uint32_t m_highWater = 0;
    uint32_t m_created = 0;
    uint32_t m_refused = 0;
    uint32_t m_reused = 0;
    uint32_t m_returned = 0;
};
