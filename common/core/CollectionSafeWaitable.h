#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include "core/Clock.h"
#include "core/CriticalSection.h"
#include "core/Semaphore.h"

// A queue of pointers that a consumer can wait on. The semaphore's count and the queue's length
// move together. The collection does not own its elements.
//
// An element's count is released once the element is in the queue and the lock is left, so that
// the waiter it wakes takes the lock at once instead of sleeping on it again. A removal that
// comes in between takes the element without its count; the count that follows wakes a waiter
// that finds one element fewer and waits again, as when a removal takes an element whose count a
// waiter already holds.
template <typename T, typename Container = std::deque<T>>
class ZRN_CollectionSafeWaitable {
public:
    ZRN_CollectionSafeWaitable() : m_semaphore(0, 0x7FFFFFFF) {}
    virtual ~ZRN_CollectionSafeWaitable() = default;
    ZRN_CollectionSafeWaitable(const ZRN_CollectionSafeWaitable&) = delete;
    ZRN_CollectionSafeWaitable& operator=(const ZRN_CollectionSafeWaitable&) = delete;

    void Push(T element) {
        {
            ZRN_Lock lock(m_lock);
            m_items.push_back(element);
        }
        m_semaphore.Release(1);
    }
    void PushFront(T element) {
        {
            ZRN_Lock lock(m_lock);
            m_items.push_front(element);
        }
        m_semaphore.Release(1);
    }
    // Waits up to the given time for an element; 0 makes it a non-blocking take.
    ZRN_Status WaitPop(uint32_t milliseconds, T& element) {
        return WaitPopThen(milliseconds, element, nullptr);
    }
    // As WaitPop, and hands the element to a step that runs before the queue's lock is left, so
    // that moving it on to another collection leaves no moment in which a remover misses it.
    ZRN_Status WaitPopThen(uint32_t milliseconds, T& element, const std::function<void(T&)>& underLock) {
        const uint32_t start = ZRN_Clock::GetTickCount();
        uint32_t wait = milliseconds;
        for (;;) {
            ZRN_Status st = m_semaphore.Wait(wait);
            if (st != ZRN_STATUS_OK) {
                element = T();
                return st;
            }
            ZRN_Lock lock(m_lock);
            if (m_items.empty()) {
                // A remover took the element that this count stood for: wait again, for what is
                // left of the time-out only.
                if (milliseconds != ZRN_INFINITE && wait != 0) {
                    const uint32_t elapsed = ZRN_Clock::GetTickCount() - start;
                    wait = elapsed >= milliseconds ? 0 : milliseconds - elapsed;
                }
                continue;
            }
            element = m_items.front();
            m_items.pop_front();
            if (underLock) underLock(element);
            return ZRN_STATUS_OK;
        }
    }
    // The first element, left in the queue; false (element untouched) when the queue is empty.
    bool PeekFront(T& element) {
        ZRN_Lock lock(m_lock);
        if (m_items.empty()) return false;
        element = m_items.front();
        return true;
    }
    size_t GetCount() {
        ZRN_Lock lock(m_lock);
        return m_items.size();
    }
    // Removes the first element that matches; false when there is none. The element's count is
    // taken with it unless a waiter already holds it (that waiter then finds one element fewer
    // and waits again), so a removal never misses an element that is in the queue.
    bool RemoveIf(const std::function<bool(const T&)>& match, T* removed = nullptr) {
        ZRN_Lock lock(m_lock);
        auto it = std::find_if(m_items.begin(), m_items.end(), match);
        if (it == m_items.end()) return false;
        if (removed) *removed = *it;
        m_items.erase(it);
        m_semaphore.Wait(0);
        return true;
    }
    bool Remove(const T& element) {
        ZRN_Lock lock(m_lock);
        auto it = std::find(m_items.begin(), m_items.end(), element);
        if (it == m_items.end()) return false;
        m_items.erase(it);
        m_semaphore.Wait(0);
        return true;
    }
    // Calls fn on each element under the lock (fn must not touch the collection).
    void ForEach(const std::function<void(T&)>& fn) {
        ZRN_Lock lock(m_lock);
        for (auto& e : m_items) fn(e);
    }
    // Sorts under the lock.
    template <typename Less>
    void Sort(Less less) {
        ZRN_Lock lock(m_lock);
        std::stable_sort(m_items.begin(), m_items.end(), less);
    }
    // Inserts before the first element for which before(existing) is true, else appends.
    void InsertBefore(T element, const std::function<bool(const T&)>& before) {
        {
            ZRN_Lock lock(m_lock);
            auto it = std::find_if(m_items.begin(), m_items.end(), before);
            m_items.insert(it, element);
        }
        m_semaphore.Release(1);
    }
    // Takes every element out at once, each with its count as a removal takes it.
    Container TakeAll() {
        ZRN_Lock lock(m_lock);
        Container out;
        while (!m_items.empty()) {
            m_semaphore.Wait(0);
            out.push_back(m_items.front());
            m_items.pop_front();
        }
        return out;
    }
    ZRN_CriticalSection& GetLock() { return m_lock; }

private:
    Container m_items;
    ZRN_CriticalSection m_lock;
    ZRN_Semaphore m_semaphore;
};
