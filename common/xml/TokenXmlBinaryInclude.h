#pragma once
#include "xml/Token.h"

// The attributes of the XOP include element: "href".
class ZRN_TokenXmlBinaryInclude : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override;
};
