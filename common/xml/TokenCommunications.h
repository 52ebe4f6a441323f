#pragma once
#include "xml/Token.h"

// The elements of the communication properties in a configuration document.
class ZRN_TokenCommunications : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
