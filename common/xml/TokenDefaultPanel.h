#pragma once
#include "xml/Token.h"

// The elements of the default panel in a configuration document.
class ZRN_TokenDefaultPanel : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
