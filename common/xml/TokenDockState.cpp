/*
 * Supplies the names for a dockstate element, whose dockbar child is the root name of
 * kDockBarStateTokens.
 */
#include "xml/TokenDockState.h"

namespace {
const TokenTableEntry kDockStateTokens[] = {
    {L"dockstate", 0, nullptr},
    {L"screensize", 1, nullptr},
    {L"appsize", 2, nullptr},
    {L"dockbar", 3, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenDockState::GetTokenTable() const {
    return kDockStateTokens;
}
