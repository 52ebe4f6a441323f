/*
 * Supplies the names for a bitmap element and the image element nested in it.
 */
#include "xml/TokenImageBitmap.h"

namespace {
const TokenTableEntry kImageBitmapTokens[] = {
    {L"bitmap", 0, nullptr},
    {L"image", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenImageBitmap::GetTokenTable() const {
    return kImageBitmapTokens;
}
