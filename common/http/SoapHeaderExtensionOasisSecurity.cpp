#include "http/SoapHeaderExtensionOasisSecurity.h"
#include "core/LogSite.h"
#include "http/WsSecurity200401TypesTables.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {

enum : int32_t { kUsernameToken = 0, kSecurity = 6 };

}  // namespace

ZRN_SoapHeaderExtensionOasisSecurity::ZRN_SoapHeaderExtensionOasisSecurity() = default;
ZRN_SoapHeaderExtensionOasisSecurity::~ZRN_SoapHeaderExtensionOasisSecurity() = default;

const TokenTableEntry* ZRN_SoapHeaderExtensionOasisSecurity::GetElementTable() const {
    return ZRN_TokenWsSecElements().GetTokenTable();
}

ZRN_Status ZRN_SoapHeaderExtensionOasisSecurity::Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope&) {
    ZRN_TokenWsSecElements token;
    ZRN_Status status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (token.GetIdentifier() != kSecurity || token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END) {
        // Another WS-Security element used as a header entry.
        status = token.SkipElement(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        return ZRN_STATUS_OK;
    }
    m_tokenRead = false;
    if (token.IsEmptyElement()) return ZRN_STATUS_OK;
    ZRN_TokenWsSecElements child;
    for (;;) {
        status = child.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = child.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (child.IsEndOf(token)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (child.GetIdentifier() == kUsernameToken && kind != ZRN_XmlElement::ZRN_KIND_COMMENT) {
            status = m_token.Read(reader, child);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_tokenRead = true;
            continue;
        }
        status = child.SkipElement(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

ZRN_Status ZRN_SoapHeaderExtensionOasisSecurity::Write(ZRN_XmlWriter&) {
    return ZRN_STATUS_OK;
}
