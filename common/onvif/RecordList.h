#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <vector>
#include "core/Status.h"
#include "onvif/Record.h"

// A list member of owned records, in document order. The typed form below is what the data
// classes hold; the engine reaches every such member through this base.
class ZRN_RecordListBase {
public:
    ZRN_RecordListBase() = default;
    ~ZRN_RecordListBase() { Clear(); }
    ZRN_RecordListBase(const ZRN_RecordListBase&) = delete;
    ZRN_RecordListBase& operator=(const ZRN_RecordListBase&) = delete;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    ZRN_Record* GetRecord(size_t index) const { return m_items[index]; }
    // Takes the record over and appends it; 101 (the record deleted) when the list cannot grow.
    ZRN_Status AppendRecord(ZRN_Record* record);
    // Deletes every item in order and empties the list.
    void Clear();

protected:
    std::vector<ZRN_Record*> m_items;
};

template <class T>
class ZRN_RecordList : public ZRN_RecordListBase {
public:
    class const_iterator {
    public:
        explicit const_iterator(std::vector<ZRN_Record*>::const_iterator it) : m_it(it) {}
        T* operator*() const { return static_cast<T*>(*m_it); }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_it == o.m_it; }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }

    private:
        std::vector<ZRN_Record*>::const_iterator m_it;
    };

    T* operator[](size_t index) const { return static_cast<T*>(m_items[index]); }
    T* front() const { return static_cast<T*>(m_items.front()); }
    T* back() const { return static_cast<T*>(m_items.back()); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }
    ZRN_Status push_back(std::unique_ptr<T> record) { return AppendRecord(record.release()); }
    // A new default record appended and handed back; null when it cannot be allocated.
    T* Add() {
        T* record = new (std::nothrow) T;
        if (!record || AppendRecord(record) != ZRN_STATUS_OK) return nullptr;
        return record;
    }
};
