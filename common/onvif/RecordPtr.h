#pragma once
#include <new>
#include "core/Status.h"
#include "onvif/Record.h"

// An owned record member: null when absent. The typed form below is what the data classes hold;
// the engine reaches every such member through this base.
class ZRN_RecordPtrBase {
public:
    ZRN_RecordPtrBase() = default;
    ~ZRN_RecordPtrBase() { delete m_record; }
    ZRN_RecordPtrBase(const ZRN_RecordPtrBase&) = delete;
    ZRN_RecordPtrBase& operator=(const ZRN_RecordPtrBase&) = delete;

    ZRN_Record* GetRecord() const { return m_record; }
    // Holds the record from now on; the one held before is deleted unless it is the same.
    void ResetRecord(ZRN_Record* record) {
        if (record == m_record) return;
        ZRN_Record* old = m_record;
        m_record = record;
        delete old;
    }
    // Gives the record up without deleting it.
    ZRN_Record* ReleaseRecord() {
        ZRN_Record* record = m_record;
        m_record = nullptr;
        return record;
    }

protected:
    ZRN_Record* m_record = nullptr;
};

template <class T>
class ZRN_RecordPtr : public ZRN_RecordPtrBase {
public:
    T* get() const { return static_cast<T*>(m_record); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return m_record != nullptr; }
    void reset(T* record = nullptr) { ResetRecord(record); }
    T* release() { return static_cast<T*>(ReleaseRecord()); }
};

// A new default record in the member, replacing (and deleting) the one it held. 101 when it
// cannot be allocated; the member is then empty.
template <class T>
ZRN_Status CreateObject(ZRN_RecordPtr<T>& member) {
    T* record = new (std::nothrow) T;
    member.reset(record);
    return record ? ZRN_STATUS_OK : ZRN_STATUS_MALLOC_FAILED;
}

// As CreateObject, and the new record is also handed back. On failure the member keeps what it
// held and out is null.
template <class T>
ZRN_Status CreateObjectOut(T*& out, ZRN_RecordPtr<T>& member) {
    out = new (std::nothrow) T;
    if (!out) return ZRN_STATUS_MALLOC_FAILED;
    member.reset(out);
    return ZRN_STATUS_OK;
}
