/*
 * Sets up the inherited pair parser for cookies and adds no behaviour of its own.
 */
#include "http/CookieList.h"

ZRN_CookieList::ZRN_CookieList() : ZRN_NameValueListParser(L';', L'=', true, L' ') {}

ZRN_CookieList::~ZRN_CookieList() = default;
