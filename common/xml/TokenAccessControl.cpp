/*
 * Supplies the name table that lets the inherited cursor map the access-control element and its
 * four children to identifiers 0 to 4.
 */
#include "xml/TokenAccessControl.h"

namespace {
const TokenTableEntry kAccessControlTokens[] = {
    {L"accesscontrol", 0, nullptr},
    {L"enabled", 1, nullptr},
    {L"authrealm", 2, nullptr},
    {L"authdeviceid", 3, nullptr},
    {L"users", 4, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenAccessControl::GetTokenTable() const {
    return kAccessControlTokens;
}
