/*
 * Supplies the names and numbers of the top-level elements, ended by a null name.
 */
#include "display/TokenDisplay.h"

namespace {
const TokenTableEntry kDisplayTokens[] = {
    {L"display", 0, nullptr},
    {L"window", 1, nullptr},
    {L"view", 2, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenDisplay::GetTokenTable() const { return kDisplayTokens; }
