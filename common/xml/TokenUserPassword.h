#pragma once
#include "xml/Token.h"

// The elements of the one stored password of a user in a configuration document.
class ZRN_TokenUserPassword : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
