#pragma once
#include "xml/Token.h"

// The elements of the one video profile in a configuration document.
class ZRN_TokenVideoProfile : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
