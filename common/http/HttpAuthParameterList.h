#pragma once
#include "comm/NameValueListParser.h"

// The parameters of an Authorization (or WWW-Authenticate) value: pairs separated by ",",
// name and value by "=", white space before each pair skipped. A double-quoted value is one
// piece whatever it holds, so a quoted uri with commas stays whole; the quotes stay in the value.
class ZRN_HttpAuthParameterList : public ZRN_NameValueListParser {
public:
    ZRN_HttpAuthParameterList();
    ~ZRN_HttpAuthParameterList() override;

    ZRN_Status Parse(const std::wstring& text) override;

    // The value without one pair of enclosing double quotes, its quoted pairs ("\x") undone.
    static std::wstring Unquote(const std::wstring& value);
};
