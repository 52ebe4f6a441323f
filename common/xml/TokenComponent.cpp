/*
 * Supplies the names by which the inherited cursor recognises and writes a component element and
 * its placement and state children.
 */
#include "xml/TokenComponent.h"

namespace {
// The numbers must stay equal to the ID_ constants in the class.
const TokenTableEntry kComponentTokens[] = {
    {L"component", 0, nullptr},
    {L"id", 1, nullptr},
    {L"row", 2, nullptr},
    {L"column", 3, nullptr},
    {L"widthcolumns", 4, nullptr},
    {L"heightrows", 5, nullptr},
    {L"widthpct", 6, nullptr},
    {L"heightpct", 7, nullptr},
    {L"state", 8, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenComponent::GetTokenTable() const {
    return kComponentTokens;
}
