#pragma once
#include "xml/Token.h"

// The elements of the image in a configuration document.
class ZRN_TokenImage : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
