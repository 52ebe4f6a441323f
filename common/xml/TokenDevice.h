#pragma once
#include "xml/Token.h"

// The elements of the whole-device entry in a configuration document.
class ZRN_TokenDevice : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
