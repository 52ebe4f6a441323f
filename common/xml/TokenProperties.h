#pragma once
#include "xml/Token.h"

// The elements of the device properties in a configuration document.
class ZRN_TokenProperties : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
