/*
 * Supplies the element names of the video grid with their numbers, ended by a null name.
 */
#include "display/TokenView.h"

namespace {
const TokenTableEntry kViewTokens[] = {
    {L"view", 0, nullptr},
    {L"site", 1, nullptr},
    {L"matrix", 2, nullptr},
    {L"element", 3, nullptr},
    {L"autoplay", 4, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenView::GetTokenTable() const { return kViewTokens; }
