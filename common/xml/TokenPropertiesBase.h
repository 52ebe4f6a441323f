#pragma once
#include "xml/Token.h"

// The attributes common to every property group ("id" and "name").
class ZRN_TokenPropertiesBase : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
