/*
 * Supplies the name table for the two shared attributes: id is 0, name is 1.
 */
#include "xml/TokenPropertiesBase.h"

namespace {
const TokenTableEntry kPropertiesBaseTokens[] = {
    {L"id", 0, nullptr},
    {L"name", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenPropertiesBase::GetTokenTable() const {
    return kPropertiesBaseTokens;
}
