#pragma once
#include <cstdint>
#include "onvif/RecordDescriptor.h"

// The engine's access to the members of a described object by their offsets.
namespace zrn_record {

template <class T>
inline T& At(void* object, uint32_t offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(object) + offset);
}

template <class T>
inline const T& At(const void* object, uint32_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(object) + offset);
}

// The namespace an attribute is named with: its own when qualified, else none.
inline const std::wstring* AttributeNamespace(const ZRN_RecordMember& member) {
    return (member.m_flags & ZRN_RECORD_QUALIFIED) ? member.m_namespace : nullptr;
}

inline bool IsOptional(const ZRN_RecordMember& member) {
    return (member.m_flags & ZRN_RECORD_OPTIONAL) != 0;
}

// Attributes and the element's text are not read or written as child elements.
inline bool IsChildElement(const ZRN_RecordMember& member) {
    return member.m_row >= 0 && member.m_kind != ZRN_RECORD_KIND_ROW &&
           (member.m_flags & (ZRN_RECORD_ATTRIBUTE | ZRN_RECORD_CARRIED | ZRN_RECORD_CONTENT)) == 0;
}

}  // namespace zrn_record
