#pragma once
#include <string>
#include "core/Status.h"

// Each byte becomes the character of the same code (0 to 255), up to the first zero byte: the
// byte texts of NTCIP octet strings (module models and versions, labels) as wide text. Always 0.
ZRN_Status WidenByteString(const std::string& bytes, std::wstring& text);
// The same for a zero-terminated byte text (a null text gives the empty text).
ZRN_Status WidenByteText(const char* bytes, std::wstring& text);
