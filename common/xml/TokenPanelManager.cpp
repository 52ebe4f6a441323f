/*
 * Supplies the name table for the panel manager: panelmanager is 0, each panel 1.
 */
#include "xml/TokenPanelManager.h"

namespace {
const TokenTableEntry kPanelManagerTokens[] = {
    {L"panelmanager", 0, nullptr},
    {L"panel", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenPanelManager::GetTokenTable() const {
    return kPanelManagerTokens;
}
