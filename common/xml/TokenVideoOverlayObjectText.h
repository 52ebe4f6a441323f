#pragma once
#include "xml/Token.h"

// The elements of the text overlay object in a configuration document.
class ZRN_TokenVideoOverlayObjectText : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
