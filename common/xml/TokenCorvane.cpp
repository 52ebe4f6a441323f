/*
 * Supplies the names for a corvane element and the camera element it holds.
 */
#include "xml/TokenCorvane.h"

namespace {
const TokenTableEntry kCorvaneTokens[] = {
    {L"corvane", 0, nullptr},
    {L"camera", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenCorvane::GetTokenTable() const {
    return kCorvaneTokens;
}
