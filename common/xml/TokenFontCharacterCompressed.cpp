/*
 * Supplies the short element names for one font character.
 */
#include "xml/TokenFontCharacterCompressed.h"

namespace {
// Rows keep the numbering of kFontCharacterTokens, so bw and bitmapwidth are both 4.
const TokenTableEntry kFontCharacterCompressedTokens[] = {
    {L"chr", 0, nullptr},
    {L"v", 1, nullptr},
    {L"ox", 2, nullptr},
    {L"oy", 3, nullptr},
    {L"bw", 4, nullptr},
    {L"bh", 5, nullptr},
    {L"w", 6, nullptr},
    {L"h", 7, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenFontCharacterCompressed::GetTokenTable() const {
    return kFontCharacterCompressedTokens;
}
