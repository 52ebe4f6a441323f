/*
 * Supplies the names for one docking bar's element and its state values.
 */
#include "xml/TokenDockBarState.h"

namespace {
// sizehorz must stay ahead of sizeohorz, because the first row of identifier 12 gives the written
// name. From there identifiers trail row positions by one: sizevert, at index 14, is 13.
const TokenTableEntry kDockBarStateTokens[] = {
    {L"dockbar", 0, nullptr},
    {L"uniqueid", 1, nullptr},
    {L"visible", 2, nullptr},
    {L"docking", 3, nullptr},
    {L"floating", 4, nullptr},
    {L"dockposition", 5, nullptr},
    {L"mruwidth", 6, nullptr},
    {L"mrudockid", 7, nullptr},
    {L"floatstyle", 8, nullptr},
    {L"floatposition", 9, nullptr},
    {L"position", 10, nullptr},
    {L"sizefloat", 11, nullptr},
    {L"sizehorz", 12, nullptr},
    {L"sizeohorz", 12, nullptr},
    {L"sizevert", 13, nullptr},
    {L"dockedbar", 14, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenDockBarState::GetTokenTable() const {
    return kDockBarStateTokens;
}
