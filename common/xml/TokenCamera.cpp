/*
 * Gives the token cursor its names for a camera element and the properties element inside it.
 */
#include "xml/TokenCamera.h"

namespace {
const TokenTableEntry kCameraTokens[] = {
    {L"camera", 0, nullptr},
    {L"properties", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenCamera::GetTokenTable() const {
    return kCameraTokens;
}
