#pragma once
#include "xml/Token.h"

// The elements of the user list in a configuration document.
class ZRN_TokenUsers : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
