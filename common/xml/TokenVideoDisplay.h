#pragma once
#include "xml/Token.h"

// The elements of the video display output in a configuration document.
class ZRN_TokenVideoDisplay : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
