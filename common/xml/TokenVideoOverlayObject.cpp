/*
 * Supplies the name table for the part that overlay objects share: object is 0, and placement,
 * timing, alpha and index settings take 1 to 10 in row order.
 */
#include "xml/TokenVideoOverlayObject.h"

namespace {
const TokenTableEntry kVideoOverlayObjectTokens[] = {
    {L"object", 0, nullptr},
    {L"x", 1, nullptr},
    {L"y", 2, nullptr},
    {L"width", 3, nullptr},
    {L"height", 4, nullptr},
    {L"nativeresolution", 5, nullptr},
    {L"displaytimeout", 6, nullptr},
    {L"showintervalms", 7, nullptr},
    {L"hideintervalms", 8, nullptr},
    {L"alphamultiplier", 9, nullptr},
    {L"publicindex", 10, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideoOverlayObject::GetTokenTable() const {
    return kVideoOverlayObjectTokens;
}
