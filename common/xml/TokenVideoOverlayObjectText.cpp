/*
 * Supplies the name table for a text overlay: text is 0, the nested object 1, and font, colours,
 * string and bitmap take 2 to 7.
 */
#include "xml/TokenVideoOverlayObjectText.h"

namespace {
const TokenTableEntry kVideoOverlayObjectTextTokens[] = {
    {L"text", 0, nullptr},
    {L"object", 1, nullptr},
    {L"fontindex", 2, nullptr},
    {L"forecolor", 3, nullptr},
    {L"backcolor", 4, nullptr},
    {L"bordercolor", 5, nullptr},
    {L"string", 6, nullptr},
    {L"bitmap", 7, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideoOverlayObjectText::GetTokenTable() const {
    return kVideoOverlayObjectTextTokens;
}
