#pragma once
#include "xml/Token.h"

// The root of a UI configuration and its children.
class ZRN_TokenUI : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
