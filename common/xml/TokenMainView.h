#pragma once
#include "xml/Token.h"

// The elements of the main view in a configuration document.
class ZRN_TokenMainView : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
