// Header values as a peer might send them (one byte a character): the authorization list, the
// media type, the Host header, cookies and query strings, each parsed and written back.
#include <string>
#include "comm/QueryString.h"
#include "http/CookieList.h"
#include "http/HttpAuthorizationHeader.h"
#include "http/HttpHostHeader.h"
#include "http/InternetMediaType.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(HttpVocabularyFuzz) {
    std::wstring text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) text += static_cast<wchar_t>(data[i]);
    std::wstring out;

    ZRN_HttpAuthorizationHeader authorization;
    if (authorization.Parse(text) == ZRN_STATUS_OK) {
        for (int32_t id = 0; id < ZRN_AUTH_PARAMETER_COUNT; ++id) out += authorization.GetParameter(id);
    }
    ZRN_InternetMediaType type;
    type.Parse(text);
    type.Write(out);
    ZRN_InternetMediaType copy(type);
    copy.SetType(copy.GetId());
    ZRN_HttpHostHeader host;
    host.Parse(text);
    ZRN_CookieList cookies;
    cookies.Parse(text);
    cookies.Write(out);
    ZRN_QueryString query;
    query.Parse(text);
    query.Write(out);
    return 0;
}
