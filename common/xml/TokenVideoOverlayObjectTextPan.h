#pragma once
#include "xml/Token.h"

// The elements of the panning text overlay object in a configuration document.
class ZRN_TokenVideoOverlayObjectTextPan : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
