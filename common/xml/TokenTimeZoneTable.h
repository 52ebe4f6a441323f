#pragma once
#include "xml/Token.h"

// The elements of the time-zone table in a configuration document.
class ZRN_TokenTimeZoneTable : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
