#pragma once
#include "xml/Token.h"

// The elements of the one docking panel in a configuration document.
class ZRN_TokenPanel : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
