#pragma once
#include "xml/Token.h"

// The elements of one docking bar's state. Identifier 12 is written "sizehorz"; "sizeohorz"
// is also accepted when reading.
class ZRN_TokenDockBarState : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
