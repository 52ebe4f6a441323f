/*
 * Supplies the name table for the time-zone table: tztable is 0, each tz 1.
 */
#include "xml/TokenTimeZoneTable.h"

namespace {
const TokenTableEntry kTimeZoneTableTokens[] = {
    {L"tztable", 0, nullptr},
    {L"tz", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenTimeZoneTable::GetTokenTable() const {
    return kTimeZoneTableTokens;
}
