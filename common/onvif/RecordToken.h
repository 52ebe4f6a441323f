#pragma once
#include "xml/Token.h"

// A token over a table chosen at run time: the record engine's cursor for a described class.
class ZRN_RecordToken : public ZRN_Token {
public:
    explicit ZRN_RecordToken(const TokenTableEntry* table) : m_table(table) {}
    const TokenTableEntry* GetTokenTable() const override;

private:
    const TokenTableEntry* m_table;
};
