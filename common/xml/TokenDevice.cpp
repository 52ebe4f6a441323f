/*
 * Supplies the names for a device element.
 */
#include "xml/TokenDevice.h"

namespace {
// Identifiers are local to a table: corvane is 3 here, 4 in kConfigTokens.
const TokenTableEntry kDeviceTokens[] = {
    {L"device", 0, nullptr},
    {L"publicaddress", 1, nullptr},
    {L"simulator", 2, nullptr},
    {L"corvane", 3, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenDevice::GetTokenTable() const {
    return kDeviceTokens;
}
