/*
 * Looks members up by linear search with exact, case-sensitive comparison: FindField by data
 * member name, IsSecret by XML name.
 */
#include "onvif/RecordDescriptor.h"
#include <cwchar>

const ZRN_RecordMember* ZRN_RecordDescriptor::FindField(const wchar_t* field) const {
    if (!field) return nullptr;
    for (uint32_t i = 0; i < m_memberCount; ++i) {
        if (m_members[i].m_field && std::wcscmp(m_members[i].m_field, field) == 0) return &m_members[i];
    }
    return nullptr;
}

bool ZRN_RecordDescriptor::IsSecret(const wchar_t* name) const {
    if (!name) return false;
    for (uint32_t i = 0; i < m_memberCount; ++i) {
        const ZRN_RecordMember& member = m_members[i];
        // The search goes on past a member of the same name without the flag, so one secret member
        // among namesakes is enough.
        if ((member.m_flags & ZRN_RECORD_SECRET) && member.m_name && std::wcscmp(member.m_name, name) == 0) {
            return true;
        }
    }
    return false;
}
