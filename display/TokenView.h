#pragma once
#include "xml/Token.h"

// The elements of the video grid in a display file.
class ZRN_TokenView : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
