#include "xml/TokenImageBitmap.h"

namespace {
const TokenTableEntry kTable[] = {
    {L"bitmap", 0, nullptr},
    {L"image", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenImageBitmap::GetTokenTable() const {
    return kTable;
}
