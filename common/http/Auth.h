#pragma once
#include <cstdint>
#include <string>
#include "xml/Token.h"

// The access levels and password types of the users of the maker's cameras.
enum : int32_t {
    ZRN_ACCESS_LEVEL_ANONYMOUS = 0,
    ZRN_ACCESS_LEVEL_USER = 1,
    ZRN_ACCESS_LEVEL_OPERATOR = 2,
    ZRN_ACCESS_LEVEL_ADMINISTRATOR = 3,
};
enum : int32_t {
    ZRN_PASSWORD_TYPE_NONE = -1,
    ZRN_PASSWORD_TYPE_HTTP_MD5 = 0,         // the HTTP digest HA1 of name, realm and password
    ZRN_PASSWORD_TYPE_ONVIF_HMAC_SHA1 = 1,  // carried as it is, never computed
    ZRN_PASSWORD_TYPE_ONVIF_NORMAL = 2,     // the password encrypted under a key of name, realm and device
};

// The access-level enumeration in the token-table form: "anonymous", "user", "operator",
// "administrator", and "adminstrator", the misspelt name that stored files hold, read as 3
// (writing takes the first row of an id, so 3 is always written "administrator").
const TokenTableEntry* GetAccessLevelTable();

// The password-type table: "http-md5" 0, "onvif-hmac-sha1" 1, "onvif-normal" 2. A name without
// a row gives -1 (names are compared character for character); an id without a row gives "".
int32_t PasswordTypeFromName(const std::wstring& name);
const wchar_t* GetPasswordTypeName(int32_t type);
