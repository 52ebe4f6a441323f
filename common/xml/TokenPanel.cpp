/*
 * Supplies the name table for one panel: panel is 0, its componenthost 1.
 */
#include "xml/TokenPanel.h"

namespace {
const TokenTableEntry kPanelTokens[] = {
    {L"panel", 0, nullptr},
    {L"componenthost", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenPanel::GetTokenTable() const {
    return kPanelTokens;
}
