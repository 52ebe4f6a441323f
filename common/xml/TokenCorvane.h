#pragma once
#include "xml/Token.h"

// The elements of the maker's camera-line camera in a configuration document.
class ZRN_TokenCorvane : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
