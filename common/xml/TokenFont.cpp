/*
 * Supplies the names for a font element, its attributes of style and its glyph entries.
 */
#include "xml/TokenFont.h"

namespace {
// character and chr have separate identifiers, so a reader can tell which form follows.
const TokenTableEntry kFontTokens[] = {
    {L"font", 0, nullptr},
    {L"name", 1, nullptr},
    {L"pointsize", 2, nullptr},
    {L"bold", 3, nullptr},
    {L"italic", 4, nullptr},
    {L"lineheight", 5, nullptr},
    {L"character", 6, nullptr},
    {L"chr", 7, nullptr},
    {L"bitmap", 8, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenFont::GetTokenTable() const {
    return kFontTokens;
}
