/*
 * Hands the base token the table pointer given at construction.
 */
#include "onvif/RecordToken.h"

const TokenTableEntry* ZRN_RecordToken::GetTokenTable() const {
    return m_table;
}
