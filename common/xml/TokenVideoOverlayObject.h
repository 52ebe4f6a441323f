#pragma once
#include "xml/Token.h"

// The elements of the common part of an overlay object in a configuration document.
class ZRN_TokenVideoOverlayObject : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
