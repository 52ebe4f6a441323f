/*
 * Maps the six discovery messages to six record members through one number, m_kind, which is also
 * the element's row in the token table. Read takes the number from the element found, and Write
 * uses it to pick both the record and the element name. Slot hides the record types behind their
 * common base, so both directions share one path for the six messages.
 */
#include "http/SoapBodyWsDiscovery.h"
#include "core/LogSite.h"
#include "http/WsDiscoveryTypesTables.h"
#include "onvif/RecordDescriptor.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

ZRN_SoapBodyWsDiscovery::ZRN_SoapBodyWsDiscovery() = default;
ZRN_SoapBodyWsDiscovery::~ZRN_SoapBodyWsDiscovery() = default;

// Being an error, this makes the envelope take a Fault into its own record and return this status,
// so Read below is not called for it.
ZRN_Status ZRN_SoapBodyWsDiscovery::GetFaultStatus() const {
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

// A new kind needs a case here and a table row with the same number, since Read uses one
// identifier for both lookups.
ZRN_RecordPtrBase* ZRN_SoapBodyWsDiscovery::Slot(int32_t kind) {
    switch (kind) {
        case ZRN_KIND_HELLO: return &m_hello;
        case ZRN_KIND_BYE: return &m_bye;
        case ZRN_KIND_PROBE: return &m_probe;
        case ZRN_KIND_PROBE_MATCHES: return &m_probeMatches;
        case ZRN_KIND_RESOLVE: return &m_resolve;
        case ZRN_KIND_RESOLVE_MATCHES: return &m_resolveMatches;
        default: return nullptr;
    }
}

ZRN_Status ZRN_SoapBodyWsDiscovery::Read(ZRN_XmlReader& reader) {
    ZRN_TokenWsDiscElements token;
    ZRN_Status status;
    do {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    } while (token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT);
    const int32_t kind = token.GetIdentifier();
    const ZRN_RecordDescriptor* descriptor = ZRN_TokenWsDiscElements::GetKind(kind);
    ZRN_RecordPtrBase* slot = Slot(kind);
    // An unknown element fails the lookups. The kind test catches a closing tag, as when the Body
    // holds no message at all.
    if (!descriptor || !slot || token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END) {
        ZRN_LOG(ZRN_LOG_ERROR, L"WS-Discovery - '%S' is no WS-Discovery message", token.GetElement().GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
    // A record already held is read into again rather than replaced. A new one comes from the
    // descriptor, so its type matches the slot, and the slot then owns it.
    if (!slot->GetRecord()) {
        ZRN_Record* record = descriptor->m_create();
        if (!record) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        slot->ResetRecord(record);
    }
    status = slot->GetRecord()->Read(reader, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Set last, so a failed read keeps the former kind: with kind 2 current, a ProbeMatches that
    // breaks off leaves m_kind at 2.
    m_kind = kind;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapBodyWsDiscovery::Write(ZRN_XmlWriter& writer) {
    ZRN_RecordPtrBase* slot = Slot(m_kind);
    if (!slot) {
        ZRN_LOG(ZRN_LOG_ERROR, L"WS-Discovery - no message kind %d", m_kind);
        return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
    // SetKind creates no record, so a kind can be current while its slot is still empty.
    if (!slot->GetRecord()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"WS-Discovery - no message of kind %d to write", m_kind);
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    ZRN_TokenWsDiscElements token;
    token.SetWriter(&writer);
    ZRN_Status status = slot->GetRecord()->Write(writer, token.SetIdentifier(m_kind));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
