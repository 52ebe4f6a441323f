#pragma once
#include "xml/Token.h"

// The elements of the bitmap in a configuration document.
class ZRN_TokenImageBitmap : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
