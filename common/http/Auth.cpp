/*
 * Two constant tables tie the names of access levels and password types to their numbers. Both end
 * in a row with a null name, and the password lookups stop on that row instead of counting. Each
 * lookup walks its table from the top, so the first match wins.
 */
#include "http/Auth.h"

namespace {

const TokenTableEntry kAccessLevels[] = {
    {L"anonymous", ZRN_ACCESS_LEVEL_ANONYMOUS, nullptr},
    {L"user", ZRN_ACCESS_LEVEL_USER, nullptr},
    {L"operator", ZRN_ACCESS_LEVEL_OPERATOR, nullptr},
    {L"administrator", ZRN_ACCESS_LEVEL_ADMINISTRATOR, nullptr},
    {L"adminstrator", ZRN_ACCESS_LEVEL_ADMINISTRATOR, nullptr},
    {nullptr, -1, nullptr},
};

struct PasswordTypeRow {
    const wchar_t* name;
    int32_t id;
};
const PasswordTypeRow kPasswordTypes[] = {
    {L"http-md5", ZRN_PASSWORD_TYPE_HTTP_MD5},
    {L"onvif-hmac-sha1", ZRN_PASSWORD_TYPE_ONVIF_HMAC_SHA1},
    {L"onvif-normal", ZRN_PASSWORD_TYPE_ONVIF_NORMAL},
    {nullptr, ZRN_PASSWORD_TYPE_NONE},
};

}  // namespace

const TokenTableEntry* GetAccessLevelTable() { return kAccessLevels; }

int32_t PasswordTypeFromName(const std::wstring& name) {
    const PasswordTypeRow* row = kPasswordTypes;
    for (; row->name; ++row)
        if (name == row->name) return row->id;
    // The loop has stopped on the closing row here, so the result for an unknown name comes from
    // the table itself.
    return row->id;
}

const wchar_t* GetPasswordTypeName(int32_t type) {
    for (const PasswordTypeRow* row = kPasswordTypes; row->name; ++row)
        if (row->id == type) return row->name;
    return L"";
}
