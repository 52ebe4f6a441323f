/*
 * Supplies the names by which the inherited cursor reads and writes a defaultpanel element with
 * its uniqueid and component.
 */
#include "xml/TokenDefaultPanel.h"

namespace {
const TokenTableEntry kDefaultPanelTokens[] = {
    {L"defaultpanel", 0, nullptr},
    {L"uniqueid", 1, nullptr},
    {L"component", 2, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenDefaultPanel::GetTokenTable() const {
    return kDefaultPanelTokens;
}
