#pragma once
#include "xml/Token.h"

// The elements of the image overlay object in a configuration document.
class ZRN_TokenVideoOverlayObjectImage : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
