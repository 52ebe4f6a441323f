/*
 * Supplies the names of the configuration root and its children.
 */
#include "xml/TokenConfig.h"

namespace {
// Identifiers are not row positions: corvane is 4 yet precedes overlay, 3.
const TokenTableEntry kConfigTokens[] = {
    {L"zovconfiguration", 0, nullptr},
    {L"version", 1, nullptr},
    {L"device", 2, nullptr},
    {L"corvane", 4, nullptr},
    {L"overlay", 3, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenConfig::GetTokenTable() const {
    return kConfigTokens;
}
