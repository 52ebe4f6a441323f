/*
 * Supplies the name table for a stored password: password is 0, type 1 and value 2.
 */
#include "xml/TokenUserPassword.h"

namespace {
const TokenTableEntry kUserPasswordTokens[] = {
    {L"password", 0, nullptr},
    {L"type", 1, nullptr},
    {L"value", 2, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenUserPassword::GetTokenTable() const {
    return kUserPasswordTokens;
}
