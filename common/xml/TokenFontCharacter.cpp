/*
 * Supplies the long element names for one font character: its value, bitmap offsets and size, and
 * character size.
 */
#include "xml/TokenFontCharacter.h"

namespace {
// Identifiers 0 to 7 run parallel to those of kFontCharacterCompressedTokens.
const TokenTableEntry kFontCharacterTokens[] = {
    {L"character", 0, nullptr},
    {L"value", 1, nullptr},
    {L"bitmapoffsetx", 2, nullptr},
    {L"bitmapoffsety", 3, nullptr},
    {L"bitmapwidth", 4, nullptr},
    {L"bitmapheight", 5, nullptr},
    {L"characterwidth", 6, nullptr},
    {L"characterheight", 7, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenFontCharacter::GetTokenTable() const {
    return kFontCharacterTokens;
}
