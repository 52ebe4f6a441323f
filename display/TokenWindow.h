#pragma once
#include "xml/Token.h"

// The elements of the main window in a display file.
class ZRN_TokenWindow : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
