#pragma once
#include "xml/Token.h"

// The elements of the dock state in a configuration document.
class ZRN_TokenDockState : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
