#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class ZRN_Record;
struct TokenTableEntry;

// What the record generator writes for every described class and what the record engine reads
// and writes it by. A class's members stand in the order of its token table's rows (a row of an
// attribute or of an element); members without a row of their own follow the member they belong
// to (the attributes carried by a child element) or stand last (the element's own text).

// The value kind of a member.
enum ZRN_eRecordKind : uint16_t {
    ZRN_RECORD_KIND_ROW = 0,       // a table row with no member: a child of that name is unknown
    ZRN_RECORD_KIND_STRING,        // std::wstring
    ZRN_RECORD_KIND_INT,           // int32_t: decimal, or hexadecimal after "0x"
    ZRN_RECORD_KIND_UNSIGNED,      // uint32_t: "%u"; hexadecimal after "0x"
    ZRN_RECORD_KIND_FLOAT,         // float: "%.6f"
    ZRN_RECORD_KIND_BOOL,          // bool
    ZRN_RECORD_KIND_ENUM,          // int32_t through an enumeration table; -1 unset
    ZRN_RECORD_KIND_DURATION,      // ZRN_Duration
    ZRN_RECORD_KIND_DATE_TIME,     // ZRN_Timestamp
    ZRN_RECORD_KIND_QNAME,         // ZRN_XsQName
    ZRN_RECORD_KIND_RECORD,        // ZRN_RecordPtr<T>
    ZRN_RECORD_KIND_RECORD_LIST,   // ZRN_RecordList<T>: one element per item
    ZRN_RECORD_KIND_INCLUDE,       // std::unique_ptr<ZRN_XmlBinaryInclude>
    ZRN_RECORD_KIND_STRING_LIST,   // std::vector<std::wstring>: one element per item
    ZRN_RECORD_KIND_INT_LIST,      // std::vector<int32_t>: one element per item
    ZRN_RECORD_KIND_ENUM_LIST,     // std::vector<int32_t>: one element per item
    ZRN_RECORD_KIND_STRINGS,       // std::deque<std::wstring>: one text, items between blanks
    ZRN_RECORD_KIND_QNAMES,        // std::deque<ZRN_XsQName>: one text, items between blanks
    ZRN_RECORD_KIND_COUNT,
};

// Flags of a member.
enum : uint16_t {
    ZRN_RECORD_ATTRIBUTE = 1,   // an attribute of the record's own element
    ZRN_RECORD_CARRIED = 2,     // an attribute of the element of the member before it
    ZRN_RECORD_CONTENT = 4,     // the text of the record's own element
    ZRN_RECORD_OPTIONAL = 8,    // has a present flag
    ZRN_RECORD_QUALIFIED = 16,  // an attribute named with its namespace
    ZRN_RECORD_SECRET = 32,     // holds a secret (password, key): kept out of logs by its users
};

struct ZRN_RecordDescriptor;

struct ZRN_RecordMember {
    const wchar_t* m_name;                   // local name of the element or attribute
    int32_t m_row;                           // row in the class's table; -1 without one
    uint16_t m_kind;                         // ZRN_eRecordKind
    uint16_t m_flags;
    uint32_t m_offset;                       // of the member in the object
    uint32_t m_presentOffset;                // of its present flag (bool), with ZRN_RECORD_OPTIONAL
    uint32_t m_carried;                      // number of ZRN_RECORD_CARRIED members right after it
    const std::wstring* m_namespace;         // of a qualified attribute; else null
    const ZRN_RecordDescriptor* m_record;    // record kinds: the class of the member's records
    const TokenTableEntry* m_enum;           // enumeration kinds: the table
    const wchar_t* m_field;                  // the data member's name
};

// Flags of a class.
enum : uint32_t {
    ZRN_RECORD_CLASS_SKIP = 1,      // an unknown child is skipped with its content (else 602)
    ZRN_RECORD_CLASS_ELEMENTS = 2,  // has child elements to write (else written as one element)
};

struct ZRN_RecordDescriptor {
    const wchar_t* m_name;                   // the data class
    const wchar_t* m_tokenName;              // the token class
    const TokenTableEntry* m_table;          // rows of the token class
    const ZRN_RecordMember* m_members;
    uint32_t m_memberCount;
    const int16_t* m_rowMember;              // per row: the member read from a child element, or -1
    uint32_t m_rowCount;
    uint32_t m_flags;
    ZRN_Record* (*m_create)();               // a new default record; null when out of memory
    const ZRN_RecordDescriptor* m_base;      // the class it derives from, or null

    bool IsSkipping() const { return (m_flags & ZRN_RECORD_CLASS_SKIP) != 0; }
    // The member that a child element of this row reads into, or null.
    const ZRN_RecordMember* FindChildMember(int32_t row) const {
        if (row < 0 || static_cast<uint32_t>(row) >= m_rowCount || m_rowMember[row] < 0) return nullptr;
        return &m_members[m_rowMember[row]];
    }
    // The member of a field name, or null.
    const ZRN_RecordMember* FindField(const wchar_t* field) const;
    // Whether the element or attribute of this local name holds a secret.
    bool IsSecret(const wchar_t* name) const;
};
