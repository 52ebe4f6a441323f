/*
 * Supplies the name table for the UI root; ids differ from row order, with dockstate 2 before
 * panelmanager 1.
 */
#include "xml/TokenUI.h"

namespace {
const TokenTableEntry kUITokens[] = {
    {L"userinterface", 0, nullptr},
    {L"dockstate", 2, nullptr},
    {L"panelmanager", 1, nullptr},
    {L"mainview", 3, nullptr},
    {L"defaultpanel", 4, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenUI::GetTokenTable() const {
    return kUITokens;
}
