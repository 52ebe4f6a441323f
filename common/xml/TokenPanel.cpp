#include "xml/TokenPanel.h"

namespace {
const TokenTableEntry kTable[] = {
    {L"panel", 0, nullptr},
    {L"componenthost", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenPanel::GetTokenTable() const {
    return kTable;
}
