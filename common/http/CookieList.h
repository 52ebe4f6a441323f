#pragma once
#include "comm/NameValueListParser.h"

// The pairs of a Cookie header: separated by ";" (written "; "), name and value by "=", white
// space before each pair skipped.
class ZRN_CookieList : public ZRN_NameValueListParser {
public:
    ZRN_CookieList();
    ~ZRN_CookieList() override;
};
