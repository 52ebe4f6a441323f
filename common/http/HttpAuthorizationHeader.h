#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"
#include "http/HttpAuthParameterList.h"
#include "http/MessageHeaderHttp.h"
#include "http/MessageHttpTypes.h"

// The Authorization header of a received request, parsed into its scheme and the eight digest
// parameters (username, realm, nonce, uri, cnonce, nc, qop, response). Parsing is no check: the
// system grants nothing on a parsed header. Its value is a credential and is never logged.
class ZRN_HttpAuthorizationHeader : public ZRN_MessageHeaderHttp {
public:
    ZRN_HttpAuthorizationHeader();
    ~ZRN_HttpAuthorizationHeader() override;

    // The scheme is the text before the first space (none: 105); the rest is split into
    // parameters, and for each digest parameter the first pair of that name (names without regard
    // to case) gives its text without enclosing quotes. Absent parameters stay empty.
    ZRN_Status Parse(const std::wstring& text);
    void Reset();

    const std::wstring& GetScheme() const { return m_scheme; }
    // One of the ZRN_AUTH_PARAMETER_ ids; another id gives an empty text.
    const std::wstring& GetParameter(int32_t id) const;
    // Every pair as received (quotes kept), also those that are not digest parameters.
    const ZRN_HttpAuthParameterList& GetParameterList() const { return m_list; }

private:
    std::wstring m_scheme;
    std::wstring m_parameters[ZRN_AUTH_PARAMETER_COUNT];
    ZRN_HttpAuthParameterList m_list;
};
