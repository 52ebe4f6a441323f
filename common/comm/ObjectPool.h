#pragma once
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
        for (uint32_t i = 0; i < m_idle; ++i) {
            delete m_slots[i];
            m_slots[i] = nullptr;
        }
        m_idle = 0;
        m_name.clear();
    }
    ZRN_ObjectPool(const ZRN_ObjectPool&) = delete;
    ZRN_ObjectPool& operator=(const ZRN_ObjectPool&) = delete;

    // An idle object, or null (counted as created) when the caller must allocate one.
    T* Get() {
        ZRN_Lock lock(m_lock);
        if (m_idle == 0) {
            ++m_created;
            return nullptr;
        }
        T* object = m_slots[--m_idle];
        m_slots[m_idle] = nullptr;
        ++m_reused;
        return object;
    }

    // Takes the object back (the caller's pointer is cleared first); not 0 when refused.
    ZRN_Status Return(T*& object) {
        T* returned = object;
        object = nullptr;
        if (!returned) return ZRN_STATUS_INVALID_PARAMETER;
        ZRN_Lock lock(m_lock);
        if (m_idle >= CAPACITY) {
            ++m_refused;
            return ZRN_STATUS_NO_MORE_ITEMS;
        }
        const ZRN_Status st = returned->Reset();
        if (st != ZRN_STATUS_OK) {
            ++m_refused;
            return st;
        }
        if (m_idle >= CAPACITY) {  // the reset gave objects back to this pool meanwhile
            ++m_refused;
            return ZRN_STATUS_NO_MORE_ITEMS;
        }
        m_slots[m_idle++] = returned;
        if (m_idle > m_highWater) m_highWater = m_idle;
        ++m_returned;
        return ZRN_STATUS_OK;
    }

    struct Counters {
        uint32_t idle, highWater, created, refused, reused, returned;
    };
    Counters GetCounters() {
        ZRN_Lock lock(m_lock);
        return {m_idle, m_highWater, m_created, m_refused, m_reused, m_returned};
    }
    const std::wstring& GetName() const { return m_name; }

private:
    std::wstring m_name;
    ZRN_CriticalSection m_lock;
    T* m_slots[CAPACITY] = {};
    uint32_t m_idle = 0;
    uint32_t m_highWater = 0;
    uint32_t m_created = 0;
    uint32_t m_refused = 0;
    uint32_t m_reused = 0;
    uint32_t m_returned = 0;
};
