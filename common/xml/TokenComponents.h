#pragma once
#include "xml/Token.h"

// The elements of the component list in a configuration document.
class ZRN_TokenComponents : public ZRN_Token {
public:
    // Identifiers of the table's rows.
    enum : int32_t { ID_COMPONENTS_SELF = 0, ID_COMPONENTS_COMPONENT = 1 };
    const TokenTableEntry* GetTokenTable() const override;
};
