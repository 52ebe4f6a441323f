#pragma once
#include "xml/Token.h"

// The elements of the one time zone in a configuration document.
class ZRN_TokenTimeZone : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
