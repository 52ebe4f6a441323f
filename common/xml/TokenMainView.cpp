/*
 * Supplies the name table for a main view: mainview itself is 0, its componenthost 1.
 */
#include "xml/TokenMainView.h"

namespace {
const TokenTableEntry kMainViewTokens[] = {
    {L"mainview", 0, nullptr},
    {L"componenthost", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenMainView::GetTokenTable() const {
    return kMainViewTokens;
}
