#pragma once
#include "xml/Token.h"

// The elements of the component host in a configuration document.
class ZRN_TokenComponentHost : public ZRN_Token {
public:
    // Identifiers of the table's rows.
    enum : int32_t { ID_HOST = 0, ID_PANEL = 1, ID_UNIQUEID = 2, ID_NAME = 3, ID_COMPONENTS = 4 };
    const TokenTableEntry* GetTokenTable() const override;
};
