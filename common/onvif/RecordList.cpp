/*
 * Grows and empties lists of owned records, deleting a record that cannot be appended so the
 * caller need not.
 */
#include "onvif/RecordList.h"

ZRN_Status ZRN_RecordListBase::AppendRecord(ZRN_Record* record) {
    try {
        m_items.push_back(record);
    } catch (const std::bad_alloc&) {
        delete record;
        return ZRN_STATUS_MALLOC_FAILED;
    }
    return ZRN_STATUS_OK;
}

void ZRN_RecordListBase::Clear() {
    for (ZRN_Record* record : m_items) delete record;
    m_items.clear();
}
