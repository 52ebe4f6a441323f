#pragma once
#include "xml/Token.h"

// The elements of the one component in a configuration document.
class ZRN_TokenComponent : public ZRN_Token {
public:
    // Identifiers of the table's rows.
    enum : int32_t {
        ID_COMPONENT = 0,
        ID_ID = 1,
        ID_ROW = 2,
        ID_COLUMN = 3,
        ID_WIDTHCOLUMNS = 4,
        ID_HEIGHTROWS = 5,
        ID_WIDTHPCT = 6,
        ID_HEIGHTPCT = 7,
        ID_STATE = 8,
    };
    const TokenTableEntry* GetTokenTable() const override;
};
