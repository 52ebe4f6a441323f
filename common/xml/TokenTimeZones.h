#pragma once
#include "xml/Token.h"

// The elements of the time-zone settings in a configuration document.
class ZRN_TokenTimeZones : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
