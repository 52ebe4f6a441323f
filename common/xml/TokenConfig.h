#pragma once
#include "xml/Token.h"

// The root of a saved configuration and its children.
class ZRN_TokenConfig : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
