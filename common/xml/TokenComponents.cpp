/*
 * Supplies the names for a component list, whose component child is the root name of
 * kComponentsTokens's neighbour table, kComponentTokens.
 */
#include "xml/TokenComponents.h"

namespace {
const TokenTableEntry kComponentsTokens[] = {
    {L"components", 0, nullptr},
    {L"component", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenComponents::GetTokenTable() const {
    return kComponentsTokens;
}
