#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "core/Status.h"

// Stable names of the frame's bars for its dock state, kept in both directions. Each control id
// and each name (case matters) occurs once.
class ZRN_BarNameTable {
public:
    // A pair whose id or name is registered already is refused with ZRN_STATUS_INVALID_CALL
    // (logged); the first registration stays.
    ZRN_Status Add(uint32_t id, const std::wstring& name);
    // An unknown name answers ZRN_STATUS_OPERATION_FAILED (logged).
    ZRN_Status Remove(const std::wstring& name);
    ZRN_Status FindId(const std::wstring& name, uint32_t& id) const;
    // The name registered for the id; null when none.
    const std::wstring* FindName(uint32_t id) const;
    size_t GetCount() const { return m_byId.size(); }
    void Clear() {
        m_byId.clear();
        m_byName.clear();
    }

private:
    std::map<uint32_t, std::wstring> m_byId;
    std::map<std::wstring, uint32_t> m_byName;
};
