#pragma once
#include <cstdint>

// One row of a static object table: what an SNMP object is before it is registered.
struct ZRN_MibObjectDefinition {
    enum : int32_t {
        ZRN_TYPE_INTEGER = 0x02,
        ZRN_TYPE_OCTET_STRING = 0x04,
        ZRN_TYPE_COUNTER = 0x41,
    };
    enum : int32_t {
        ZRN_ACCESS_READ_ONLY = 1,
        ZRN_ACCESS_READ_WRITE = 2,
    };

    char m_identifier[32];  // dotted decimal text, zero-padded
    uint32_t m_id;          // the object's number, unique in the table
    char m_name[36];        // the object's name, zero-padded
    int32_t m_default;      // initial value of an INTEGER object
    int32_t m_type;         // BER tag of the syntax: 0x02, 0x04 or 0x41
    int32_t m_maximum;      // largest value, or largest size of an octet string
    int32_t m_access;       // ZRN_ACCESS_READ_ONLY or ZRN_ACCESS_READ_WRITE
    int32_t m_rows;         // rows of a table column, 0 for a scalar
    int32_t m_reserved[2];
};
