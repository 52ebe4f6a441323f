#pragma once
#include "xml/Token.h"

// The elements of the video overlay in a configuration document.
class ZRN_TokenVideoOverlay : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
