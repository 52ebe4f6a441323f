#pragma once
#include "xml/Token.h"

// The elements of the named image list in a configuration document.
class ZRN_TokenImageList : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
