#pragma once
#include "xml/Token.h"

// The elements of the one font character, short names in a configuration document.
class ZRN_TokenFontCharacterCompressed : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
