#pragma once
#include "xml/Token.h"

// The elements of the panel manager in a configuration document.
class ZRN_TokenPanelManager : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
