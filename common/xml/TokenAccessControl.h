#pragma once
#include "xml/Token.h"

// The elements of the access control in a configuration document.
class ZRN_TokenAccessControl : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
