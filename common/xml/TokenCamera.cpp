#include "xml/TokenCamera.h"

namespace {
const TokenTableEntry kTable[] = {
    {L"camera", 0, nullptr},
    {L"properties", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenCamera::GetTokenTable() const {
    return kTable;
}
