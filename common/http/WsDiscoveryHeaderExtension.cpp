/*
 * Reads and writes a single WS-Discovery header element, the application sequence, by passing a
 * token on to the record that holds it.
 */
#include "http/WsDiscoveryHeaderExtension.h"
#include "core/LogSite.h"
#include "http/WsDiscoveryTypesTables.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

ZRN_WsDiscoveryHeaderExtension::ZRN_WsDiscoveryHeaderExtension() = default;
ZRN_WsDiscoveryHeaderExtension::~ZRN_WsDiscoveryHeaderExtension() = default;

const TokenTableEntry* ZRN_WsDiscoveryHeaderExtension::GetElementTable() const {
    return ZRN_TokenWsDiscoveryHeader().GetTokenTable();
}

ZRN_Status ZRN_WsDiscoveryHeaderExtension::Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope&) {
    ZRN_TokenWsDiscoveryHeader token;
    ZRN_Status status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Identifier 0 is the one element taken here, the same one that Write sets. The kind is tested
    // as well because an end element can carry that identifier too.
    if (token.GetIdentifier() != 0 || token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END) {
        ZRN_LOG(ZRN_LOG_ERROR, L"WS-Discovery - no header element '%S'", token.GetElement().GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // A sequence held from an earlier read is kept and read into again.
    if (!m_appSequence && CreateObject(m_appSequence) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    status = m_appSequence->Read(reader, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_WsDiscoveryHeaderExtension::Write(ZRN_XmlWriter& writer) {
    if (!m_appSequence) return ZRN_STATUS_OK;
    ZRN_TokenWsDiscoveryHeader token;
    token.SetWriter(&writer);
    ZRN_Status status = m_appSequence->Write(writer, token.SetIdentifier(0));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
