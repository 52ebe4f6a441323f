#pragma once
#include "xml/Token.h"

// The elements of the camera in a configuration document.
class ZRN_TokenCamera : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
