#pragma once
#include "xml/Token.h"

// The elements of the one font character in a configuration document.
class ZRN_TokenFontCharacter : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
