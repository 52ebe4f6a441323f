/*
 * Supplies the name table for the time-zone settings: timezones is 0, its children 1 to 4.
 */
#include "xml/TokenTimeZones.h"

namespace {
const TokenTableEntry kTimeZonesTokens[] = {
    {L"timezones", 0, nullptr},
    {L"tztable", 1, nullptr},
    {L"tz", 2, nullptr},
    {L"disp", 3, nullptr},
    {L"autodst", 4, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenTimeZones::GetTokenTable() const {
    return kTimeZonesTokens;
}
