/*
 * Supplies the names for a component host element, whose components child is the root name of
 * kComponentsTokens.
 */
#include "xml/TokenComponentHost.h"

namespace {
// Numbers mirror the class's ID_ constants.
const TokenTableEntry kComponentHostTokens[] = {
    {L"componenthost", 0, nullptr},
    {L"panel", 1, nullptr},
    {L"uniqueid", 2, nullptr},
    {L"name", 3, nullptr},
    {L"components", 4, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenComponentHost::GetTokenTable() const {
    return kComponentHostTokens;
}
