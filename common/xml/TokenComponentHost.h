#pragma once
#include "xml/Token.h"

// The elements of the component host in a configuration document.
class ZRN_TokenComponentHost : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
