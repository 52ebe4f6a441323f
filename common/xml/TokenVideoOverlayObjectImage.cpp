/*
 * Supplies the name table for an image overlay: image is 0, the nested object 1, then colorkey and
 * bitmap.
 */
#include "xml/TokenVideoOverlayObjectImage.h"

namespace {
const TokenTableEntry kVideoOverlayObjectImageTokens[] = {
    {L"image", 0, nullptr},
    {L"object", 1, nullptr},
    {L"colorkey", 2, nullptr},
    {L"bitmap", 3, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideoOverlayObjectImage::GetTokenTable() const {
    return kVideoOverlayObjectImageTokens;
}
