#pragma once
#include "xml/Token.h"

// The elements of the overlay font in a configuration document.
class ZRN_TokenFont : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
