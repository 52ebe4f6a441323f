/*
 * Supplies the names for an image element: its dimensions, pixel format, colour key, palette and
 * scan children.
 */
#include "xml/TokenImage.h"

namespace {
const TokenTableEntry kImageTokens[] = {
    {L"image", 0, nullptr},
    {L"width", 1, nullptr},
    {L"height", 2, nullptr},
    {L"pixelformat", 3, nullptr},
    {L"colorkey", 4, nullptr},
    {L"palette", 5, nullptr},
    {L"scan", 6, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenImage::GetTokenTable() const {
    return kImageTokens;
}
