/*
 * Supplies the element names of the main window with their numbers, closed by a null-name entry.
 */
#include "display/TokenWindow.h"

namespace {
const TokenTableEntry kWindowTokens[] = {
    {L"window", 0, nullptr},
    {L"location", 1, nullptr},
    {L"maximized", 2, nullptr},
    {L"toolbar", 3, nullptr},
    {L"statusbar", 4, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenWindow::GetTokenTable() const { return kWindowTokens; }
