/*
 * Supplies the names for an imagelist element.
 */
#include "xml/TokenImageList.h"

namespace {
// image and bitmap entries have separate identifiers, so a reader can tell them apart.
const TokenTableEntry kImageListTokens[] = {
    {L"imagelist", 0, nullptr},
    {L"names", 1, nullptr},
    {L"image", 2, nullptr},
    {L"bitmap", 3, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenImageList::GetTokenTable() const {
    return kImageListTokens;
}
