/*
 * Supplies the name table for one time zone: tz is 0 here, though the enclosing tables number it
 * differently, and its children are 1 to 7.
 */
#include "xml/TokenTimeZone.h"

namespace {
const TokenTableEntry kTimeZoneTokens[] = {
    {L"tz", 0, nullptr},
    {L"dyndst", 1, nullptr},
    {L"bias", 2, nullptr},
    {L"disp", 3, nullptr},
    {L"dlt", 4, nullptr},
    {L"std", 5, nullptr},
    {L"year", 6, nullptr},
    {L"type", 7, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenTimeZone::GetTokenTable() const {
    return kTimeZoneTokens;
}
