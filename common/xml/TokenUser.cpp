/*
 * Supplies the name table for one user: user is 0, its fields from username to authrealm 1 to 4.
 */
#include "xml/TokenUser.h"

namespace {
const TokenTableEntry kUserTokens[] = {
    {L"user", 0, nullptr},
    {L"username", 1, nullptr},
    {L"password", 2, nullptr},
    {L"accesslevel", 3, nullptr},
    {L"authrealm", 4, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenUser::GetTokenTable() const {
    return kUserTokens;
}
