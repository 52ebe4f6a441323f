#pragma once
#include "xml/Token.h"

// The elements of the one user in a configuration document.
class ZRN_TokenUser : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
