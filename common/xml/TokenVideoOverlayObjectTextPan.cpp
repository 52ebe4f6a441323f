/*
 * Supplies the name table for a panning text overlay: textpan is 0, the nested text element 1.
 */
#include "xml/TokenVideoOverlayObjectTextPan.h"

namespace {
const TokenTableEntry kVideoOverlayObjectTextPanTokens[] = {
    {L"textpan", 0, nullptr},
    {L"text", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideoOverlayObjectTextPan::GetTokenTable() const {
    return kVideoOverlayObjectTextPanTokens;
}
