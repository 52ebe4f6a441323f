#pragma once
#include "xml/Token.h"

// The elements of one cell of the video grid in a display file.
class ZRN_TokenViewElement : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
