/*
 * Supplies the name table for one video profile: profile is 0, then source, encoder and ptz 1 to
 * 3.
 */
#include "xml/TokenVideoProfile.h"

namespace {
const TokenTableEntry kVideoProfileTokens[] = {
    {L"profile", 0, nullptr},
    {L"source", 1, nullptr},
    {L"encoder", 2, nullptr},
    {L"ptz", 3, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenVideoProfile::GetTokenTable() const {
    return kVideoProfileTokens;
}
