#pragma once
#include "xml/Token.h"

// The elements of the video properties in a configuration document.
class ZRN_TokenVideo : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
