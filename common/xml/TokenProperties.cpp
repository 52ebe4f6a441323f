/*
 * Supplies the name table for the device properties, giving the properties element 0 and its
 * children the ids 1 to 20.
 */
#include "xml/TokenProperties.h"

namespace {
// Ids do not follow the row order: communications stands third with 8, and video (10) comes before
// scopelist (9), so a row's position cannot stand in for its id.
const TokenTableEntry kPropertiesTokens[] = {
    {L"properties", 0, nullptr},
    {L"name", 1, nullptr},
    {L"communications", 8, nullptr},
    {L"ubootcommand", 2, nullptr},
    {L"ubootargs", 3, nullptr},
    {L"ubootargsconsole", 4, nullptr},
    {L"ubootargsnoconsole", 5, nullptr},
    {L"ubootargsdhcpconsole", 6, nullptr},
    {L"ubootargsdhcpnoconsole", 7, nullptr},
    {L"video", 10, nullptr},
    {L"scopelist", 9, nullptr},
    {L"accesscontrol", 11, nullptr},
    {L"dnshostname", 12, nullptr},
    {L"dnsdomain", 13, nullptr},
    {L"dnssearchdomains", 14, nullptr},
    {L"dnsfromdhcp", 15, nullptr},
    {L"dnsservers", 16, nullptr},
    {L"ntpenabled", 17, nullptr},
    {L"ntpfromdhcp", 18, nullptr},
    {L"ntpservers", 19, nullptr},
    {L"timezones", 20, nullptr},
    {nullptr, -1, nullptr},
};
}  // namespace

const TokenTableEntry* ZRN_TokenProperties::GetTokenTable() const {
    return kPropertiesTokens;
}
