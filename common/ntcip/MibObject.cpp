/*
 * Builds a registered object from its row of the static table and resizes its rows; the
 * constructor sets the value first because new rows are copies of it.
 */
#include "ntcip/MibObject.h"
#include <cstring>

ZRN_MibObject::ZRN_MibObject(const ZRN_MibObjectDefinition& definition) {
    m_identifier.Clear();
    // The text may fill all 32 bytes with no zero after it, so strnlen stops at the field's end.
    m_identifier.FromString(std::string(definition.m_identifier, strnlen(definition.m_identifier,
                                                                         sizeof(definition.m_identifier))));
    m_id = definition.m_id;
    m_name.assign(definition.m_name, strnlen(definition.m_name, sizeof(definition.m_name)));
    m_type = definition.m_type;
    m_access = definition.m_access;
    switch (m_type) {
        case ZRN_MibObjectDefinition::ZRN_TYPE_INTEGER:
            m_value.SetInt32(definition.m_default);
            break;
        case ZRN_MibObjectDefinition::ZRN_TYPE_OCTET_STRING:
            m_value.SetOctetString(std::string());
            break;
        default:  // a Counter has no value until one is set
            break;
    }
    m_table = definition.m_rows != 0;
    if (m_table) SetRowCount(static_cast<uint32_t>(definition.m_rows));
}

ZRN_MibObject::~ZRN_MibObject() = default;

ZRN_Status ZRN_MibObject::SetRowCount(uint32_t count) {
    if (count == m_rows.size()) return ZRN_STATUS_OK;
    // Growing from 2 to 4 rows adds copies of the value as it stands now, and a resize can
    // invalidate pointers that GetRow gave out.
    m_rows.resize(count, m_value);
    return ZRN_STATUS_OK;
}
