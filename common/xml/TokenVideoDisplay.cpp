/*
 * Supplies the name table for the display output: display is 0, and its settings run from enabled,
 * 1, to overlaymode, 5.
 */
#include "xml/TokenVideoDisplay.h"

namespace {
const TokenTableEntry kVideoDisplayTokens[] = {
    {L"display", 0, nullptr},
    {L"enabled", 1, nullptr},
    {L"resolution", 2, nullptr},
    {L"framerate", 3, nullptr},
    {L"frameratenofm", 4, nullptr},
    {L"overlaymode", 5, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideoDisplay::GetTokenTable() const {
    return kVideoDisplayTokens;
}
