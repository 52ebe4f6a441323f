#pragma once
#include <cstdint>
#include "core/Status.h"
#include "http/SoapBody.h"
#include "http/WsDiscoveryTypes.h"
#include "onvif/RecordPtr.h"

class ZRN_RecordPtrBase;

// The Body of a WS-Discovery message: one record per kind (the row of the message element in
// ZRN_TokenWsDiscElements: 0 Hello, 1 Bye, 2 Probe, 3 ProbeMatches, 4 Resolve, 5 ResolveMatches).
// Records of other kinds may stay held; only the one of the current kind is written.
class ZRN_SoapBodyWsDiscovery : public ZRN_SoapBody {
public:
    enum : int32_t {
        ZRN_KIND_NONE = -1,
        ZRN_KIND_HELLO = 0,
        ZRN_KIND_BYE = 1,
        ZRN_KIND_PROBE = 2,
        ZRN_KIND_PROBE_MATCHES = 3,
        ZRN_KIND_RESOLVE = 4,
        ZRN_KIND_RESOLVE_MATCHES = 5,
        ZRN_KIND_COUNT = 6,
    };

    ZRN_SoapBodyWsDiscovery();
    ~ZRN_SoapBodyWsDiscovery() override;

    // One of the six message elements, into the record of its kind (created when none is held);
    // on success the kind becomes that element's. Any other element, a Fault included, gives 202.
    ZRN_Status Read(ZRN_XmlReader& reader) override;
    // The record of the current kind: 201 when none is held, 202 for no valid kind.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    ZRN_Status GetFaultStatus() const override;

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }

    int32_t m_kind = ZRN_KIND_NONE;
    ZRN_RecordPtr<ZRN_WsDiscHelloType> m_hello;
    ZRN_RecordPtr<ZRN_WsDiscByeType> m_bye;
    ZRN_RecordPtr<ZRN_WsDiscProbeType> m_probe;
    ZRN_RecordPtr<ZRN_WsDiscProbeMatchesType> m_probeMatches;
    ZRN_RecordPtr<ZRN_WsDiscResolveType> m_resolve;
    ZRN_RecordPtr<ZRN_WsDiscResolveMatchesType> m_resolveMatches;

private:
    // The member of a kind, or null.
    ZRN_RecordPtrBase* Slot(int32_t kind);
};
