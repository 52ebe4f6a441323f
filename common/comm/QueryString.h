#pragma once
#include "comm/NameValueListParser.h"

// The query of a URL: pairs separated by '&', name and value by '='.
class ZRN_QueryString : public ZRN_NameValueListParser {
public:
    ZRN_QueryString();
    ~ZRN_QueryString() override;
};
