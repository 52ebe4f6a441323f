/*
 * Keeps two maps that mirror each other, so that a lookup works by id or by name. Add and Remove
 * change both maps together.
 */
#include "xml/BarNameTable.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_BarNameTable::Add(uint32_t id, const std::wstring& name) {
    if (m_byId.count(id) || m_byName.count(name)) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_byId.emplace(id, name);
    m_byName.emplace(name, id);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BarNameTable::Remove(const std::wstring& name) {
    auto it = m_byName.find(name);
    if (it == m_byName.end()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // The id is read through the name's entry, so that entry must be erased last.
    m_byId.erase(it->second);
    m_byName.erase(it);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BarNameTable::FindId(const std::wstring& name, uint32_t& id) const {
    auto it = m_byName.find(name);
    // A miss is an ordinary answer here, returned without ZRN_FAIL, and leaves the id untouched.
    if (it == m_byName.end()) return ZRN_STATUS_OPERATION_FAILED;
    id = it->second;
    return ZRN_STATUS_OK;
}

const std::wstring* ZRN_BarNameTable::FindName(uint32_t id) const {
    auto it = m_byId.find(id);
    // The pointer refers into the map and is valid until that pair is removed or the table
    // cleared.
    return it == m_byId.end() ? nullptr : &it->second;
}
