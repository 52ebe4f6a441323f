/*
 * Supplies the name table for the video overlay: overlay is 0, its font, object and image list
 * children 1 to 5.
 */
#include "xml/TokenVideoOverlay.h"

namespace {
const TokenTableEntry kVideoOverlayTokens[] = {
    {L"overlay", 0, nullptr},
    {L"font", 1, nullptr},
    {L"image", 2, nullptr},
    {L"text", 3, nullptr},
    {L"textpan", 4, nullptr},
    {L"imagelist", 5, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideoOverlay::GetTokenTable() const {
    return kVideoOverlayTokens;
}
