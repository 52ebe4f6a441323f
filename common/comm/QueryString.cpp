/*
 * Sets up the base parser for '&' and '=', without trimming.
 */
#include "comm/QueryString.h"

ZRN_QueryString::ZRN_QueryString() : ZRN_NameValueListParser(L'&', L'=', false, 0) {}

ZRN_QueryString::~ZRN_QueryString() = default;
