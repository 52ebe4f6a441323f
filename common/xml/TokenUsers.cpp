/*
 * Supplies the name table for the user list: users is 0, each user 1.
 */
#include "xml/TokenUsers.h"

namespace {
const TokenTableEntry kUsersTokens[] = {
    {L"users", 0, nullptr},
    {L"user", 1, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenUsers::GetTokenTable() const {
    return kUsersTokens;
}
