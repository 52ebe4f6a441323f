#pragma once
#include "xml/Token.h"

// The elements of the display file's top level.
class ZRN_TokenDisplay : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
