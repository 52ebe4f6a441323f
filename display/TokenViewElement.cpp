/*
 * Supplies the element names of one grid cell with their numbers; the entry with a null name ends
 * them.
 */
#include "display/TokenViewElement.h"

namespace {
const TokenTableEntry kViewElementTokens[] = {
    {L"element", 0, nullptr},
    {L"location", 1, nullptr},
    {L"size", 2, nullptr},
    {L"url", 3, nullptr},
    {L"streamtcp", 4, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenViewElement::GetTokenTable() const { return kViewElementTokens; }
