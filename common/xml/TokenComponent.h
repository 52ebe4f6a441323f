#pragma once
#include "xml/Token.h"

// The elements of the one component in a configuration document.
class ZRN_TokenComponent : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
