#pragma once
#include <cstddef>

struct TokenTableEntry;
struct ZRN_RecordDescriptor;

// Every class, token table and enumeration table of one description file.
struct ZRN_RecordCatalogue {
    struct Table {
        const wchar_t* m_name;
        const TokenTableEntry* m_rows;
        // Kind tables: per identifier (kind), the class of its element, or null. Else null.
        const ZRN_RecordDescriptor* const* m_kinds;
    };
    const wchar_t* m_name;
    const ZRN_RecordDescriptor* const* m_classes;
    size_t m_classCount;
    const Table* m_tables;  // token tables of their own (the classes' tables not counted)
    size_t m_tableCount;
    const Table* m_enums;   // enumeration tables
    size_t m_enumCount;
};
