#pragma once
#include "xml/Token.h"

// The elements of the one video encoder in a configuration document.
class ZRN_TokenVideoStreaming : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
