#pragma once
#include "xml/Token.h"

// The elements of the component list in a configuration document.
class ZRN_TokenComponents : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
