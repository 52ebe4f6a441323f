#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/ObjectIdentifier.h"
#include "core/Status.h"
#include "core/Variant.h"
#include "ntcip/MibObjectDefinition.h"

// One registered SNMP object: its identifier (without index), number, name, syntax, access and
// the value it holds (one per row for a table column). Built from a static definition; owned by
// the object table.
class ZRN_MibObject {
public:
    explicit ZRN_MibObject(const ZRN_MibObjectDefinition& definition);
    ~ZRN_MibObject();
    ZRN_MibObject(const ZRN_MibObject&) = delete;
    ZRN_MibObject& operator=(const ZRN_MibObject&) = delete;

    // Resizes the rows: rows kept up to the smaller count, new rows copies of the value. Always 0.
    ZRN_Status SetRowCount(uint32_t count);

    const ZRN_ObjectIdentifier& GetIdentifier() const { return m_identifier; }
    uint32_t GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    // 0x02 INTEGER, 0x04 OCTET STRING, 0x41 Counter.
    int32_t GetType() const { return m_type; }
    int32_t GetAccess() const { return m_access; }
    bool IsReadOnly() const { return m_access == ZRN_MibObjectDefinition::ZRN_ACCESS_READ_ONLY; }
    bool IsTable() const { return m_table; }
    uint32_t GetRowCount() const { return static_cast<uint32_t>(m_rows.size()); }
    const ZRN_Variant& GetValue() const { return m_value; }
    ZRN_Variant& GetValue() { return m_value; }
    // The value of a row (null beyond the row count).
    ZRN_Variant* GetRow(uint32_t row) { return row < m_rows.size() ? &m_rows[row] : nullptr; }

private:
    ZRN_ObjectIdentifier m_identifier;
    uint32_t m_id = 0;
    std::string m_name;
    ZRN_Variant m_value;
    int32_t m_type = 0;
    int32_t m_access = 0;
    bool m_table = false;
    std::vector<ZRN_Variant> m_rows;
};
