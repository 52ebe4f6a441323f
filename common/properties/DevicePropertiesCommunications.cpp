// The element "communications" of the device properties: network, serial and protocol settings.
#include "core/LogSite.h"
#include "properties/DeviceProperties.h"
#include "xml/TokenCommunications.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "communications" table.
enum : int32_t {
    // The numbers are rows of the ZRN_TokenCommunications table and must match it. Three blocks
    // are named by their first row and reached by adding an index: port numbers in 13 to 21,
    // enabled flags in 22 to 30 and transports in 32 to 36.
    ID_COMMUNICATIONS = 0,
    ID_IPCONFIGMODE = 1,
    ID_ADDRESS = 2,
    ID_PORT = 3,
    ID_NETMASK = 4,
    ID_GATEWAY = 5,
    ID_MULTIDROPID = 6,
    ID_SERIALPROTOCOL = 7,
    ID_SERIALBAUDRATE = 8,
    ID_SERIALMODE = 9,
    ID_SERIALRXTERM = 10,
    ID_SERIALTXTERM = 11,
    ID_SERIALEXPECTRESPONSE = 12,
    ID_PORTZOV = 13,
    ID_PORTENABLEDZOV = 22,
    ID_EXPECTRESPONSEPASSTHROUGH = 31,
    ID_TRANSPORTZOV = 32,
    ID_TRANSPORTRTSP = 36,
    ID_ETHERNETMTU = 37,
};
// Rows 13 + 9 = 22 and 22 + 9 = 31 are where the next blocks begin, so a tenth port would need the
// rows moved, not just a larger count.
constexpr int32_t kPortCount = 9;
// Must equal ID_TRANSPORTRTSP - ID_TRANSPORTZOV + 1, here 36 - 32 + 1, since the reader checks the
// range by its last row and the writer by this count.
constexpr int32_t kTransportCount = 5;
// An MTU of this value is left out when writing, and the reader does not touch the field when the
// element is missing.
constexpr uint32_t kDefaultMtu = 1500;

// A row with a null name closes each of these tables. Its -1 is also the value that
// WriteCommunications takes as "not set" for the IP mode, the serial protocol and the serial mode.
const TokenTableEntry kIpConfigModes[] = {{L"manual", 0, nullptr}, {L"dhcp", 1, nullptr}, {nullptr, -1, nullptr}};
// The values have gaps (3 is followed by 5, and 6 by 13), so a value must be looked up and cannot
// serve as an index into the rows.
const TokenTableEntry kSerialProtocols[] = {
    {L"ZOV_HDLC", 1, nullptr}, {L"ZOV_Internal", 2, nullptr}, {L"PelcoD", 3, nullptr},
    {L"NTCIP_HDLC", 5, nullptr}, {L"Cohu", 6, nullptr},        {L"PassThrough", 13, nullptr},
    {L"Javelin", 14, nullptr}, {nullptr, -1, nullptr},
};
const TokenTableEntry kSerialModes[] = {{L"RS-422", 0, nullptr}, {L"RS-485", 1, nullptr}, {nullptr, -1, nullptr}};
const TokenTableEntry kTransports[] = {{L"UDP", 0, nullptr}, {L"TCP", 1, nullptr}, {nullptr, -1, nullptr}};
}  // namespace

const TokenTableEntry* ZRN_DeviceProperties::IpConfigModeTable() { return kIpConfigModes; }
const TokenTableEntry* ZRN_DeviceProperties::SerialProtocolTable() { return kSerialProtocols; }
const TokenTableEntry* ZRN_DeviceProperties::SerialModeTable() { return kSerialModes; }
const TokenTableEntry* ZRN_DeviceProperties::TransportTable() { return kTransports; }

// One token is reused for the whole element. The status is carried from step to step, so the first
// failure skips the remaining children and the end tag. Settings that hold their "not set" or
// default value are left out. The method is const and leaves the modified flag to its caller.
ZRN_Status ZRN_DeviceProperties::WriteCommunications(ZRN_XmlWriter& writer) const {
    ZRN_TokenCommunications token;
    ZRN_Status status = token.SetIdentifier(ID_COMMUNICATIONS).WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (m_ipConfigMode != -1) status = token.SetValueEnum(ID_IPCONFIGMODE, m_ipConfigMode, kIpConfigModes).Write(writer);
    // The port is part of the address, so it is written only beside a valid one, and after it: on
    // reading, SetPort then works on the address that was just read.
    if (status == ZRN_STATUS_OK && m_address.IsValid()) {
        status = token.SetValue(ID_ADDRESS, m_address.GetRawText()).Write(writer);
        if (status == ZRN_STATUS_OK)
            status = token.SetValueUint32(ID_PORT, static_cast<uint32_t>(m_address.GetPort())).Write(writer);
    }
    if (status == ZRN_STATUS_OK && m_netmask.IsValid())
        status = token.SetValue(ID_NETMASK, m_netmask.GetRawText()).Write(writer);
    if (status == ZRN_STATUS_OK && m_gateway.IsValid())
        status = token.SetValue(ID_GATEWAY, m_gateway.GetRawText()).Write(writer);
    if (status == ZRN_STATUS_OK && m_multidropId != 0)
        status = token.SetValueUint32(ID_MULTIDROPID, m_multidropId).Write(writer);
    if (status == ZRN_STATUS_OK && m_serialBaudRate != 0)
        status = token.SetValueUint32(ID_SERIALBAUDRATE, m_serialBaudRate).Write(writer);
    if (status == ZRN_STATUS_OK && m_serialProtocol != -1)
        status = token.SetValueEnum(ID_SERIALPROTOCOL, m_serialProtocol, kSerialProtocols).Write(writer);
    if (status == ZRN_STATUS_OK && m_serialMode != -1)
        status = token.SetValueEnum(ID_SERIALMODE, m_serialMode, kSerialModes).Write(writer);
    // The flags have no "not set" value, so both states are written, unlike the numbers and
    // enumerations above.
    if (status == ZRN_STATUS_OK) status = token.SetValueBool(ID_SERIALRXTERM, m_serialRxTerm).Write(writer);
    if (status == ZRN_STATUS_OK) status = token.SetValueBool(ID_SERIALTXTERM, m_serialTxTerm).Write(writer);
    if (status == ZRN_STATUS_OK)
        status = token.SetValueBool(ID_SERIALEXPECTRESPONSE, m_serialExpectResponse).Write(writer);
    // The position in this array chooses the element, so the order must match both the table rows
    // and the array in ReadCommunications. Index 7, m_portRtsp, goes to row 13 + 7 = 20 for the
    // number and row 22 + 7 = 29 for the flag.
    const ZRN_DevicePort* ports[kPortCount] = {&m_portZov, &m_portNtcip,       &m_portPelcoD,
                                               &m_portCohu, &m_portWeb,        &m_portOnvif,
                                               &m_portWsDiscovery, &m_portRtsp, &m_portPassThrough};
    // The number and the flag of a port are written side by side, although their rows lie in
    // separate blocks; the reader goes by row and does not depend on this order.
    for (int32_t i = 0; status == ZRN_STATUS_OK && i < kPortCount; ++i) {
        status = token.SetValueInt32(ID_PORTZOV + i, ports[i]->port).Write(writer);
        if (status == ZRN_STATUS_OK) status = token.SetValueBool(ID_PORTENABLEDZOV + i, ports[i]->enabled).Write(writer);
    }
    if (status == ZRN_STATUS_OK)
        status = token.SetValueBool(ID_EXPECTRESPONSEPASSTHROUGH, m_passThroughExpectResponse).Write(writer);
    // Same rule as for the ports: index 4, m_transportRtsp, must land on row 32 + 4 = 36,
    // ID_TRANSPORTRTSP.
    const int32_t transports[kTransportCount] = {m_transportZov, m_transportNtcip, m_transportPelcoD, m_transportCohu,
                                                 m_transportRtsp};
    for (int32_t i = 0; status == ZRN_STATUS_OK && i < kTransportCount; ++i) {
        // UDP is expressed by a missing element. The reader leaves the field alone in that case,
        // so the value it held before the read is what remains.
        if (transports[i] != ZRN_TRANSPORT_UDP)
            status = token.SetValueEnum(ID_TRANSPORTZOV + i, transports[i], kTransports).Write(writer);
    }
    if (status == ZRN_STATUS_OK && m_ethernetMtu != kDefaultMtu)
        status = token.SetValueUint32(ID_ETHERNETMTU, m_ethernetMtu).Write(writer);
    // Catches a failure from any child above, before the end tag could close a partly written
    // element.
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// Expects the start tag of "communications" to be consumed already, and returns once its end tag
// has been read. Children may come in any order. Fields without an element keep their previous
// values, and a failure keeps the fields that were set before it.
ZRN_Status ZRN_DeviceProperties::ReadCommunications(ZRN_XmlReader& reader) {
    // Must list the ports in the same order as WriteCommunications, or a number would be read back
    // into another port.
    ZRN_DevicePort* ports[kPortCount] = {&m_portZov,  &m_portNtcip,       &m_portPelcoD,
                                         &m_portCohu, &m_portWeb,         &m_portOnvif,
                                         &m_portWsDiscovery, &m_portRtsp, &m_portPassThrough};
    int32_t* transports[kTransportCount] = {&m_transportZov, &m_transportNtcip, &m_transportPelcoD, &m_transportCohu,
                                            &m_transportRtsp};
    ZRN_TokenCommunications token;
    for (;;) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        // Comments are skipped before the identifier is looked at, as they would otherwise end in
        // the default case and fail the read.
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        // The end tags of children are consumed at the bottom of the loop, so an end tag seen here
        // should close the group; one with another name is a format error.
        if (id == ID_COMMUNICATIONS && kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        const std::wstring& value = token.GetElement().GetValue();
        // The row is turned back into an array index: row 20 gives ports[7], m_portRtsp, and row
        // 29 in the next branch gives the enabled flag of the same port.
        if (id >= ID_PORTZOV && id < ID_PORTZOV + kPortCount) {
            ports[id - ID_PORTZOV]->port = token.GetInt32();
        } else if (id >= ID_PORTENABLEDZOV && id < ID_PORTENABLEDZOV + kPortCount) {
            ports[id - ID_PORTENABLEDZOV]->enabled = token.GetBool();
        } else if (id >= ID_TRANSPORTZOV && id <= ID_TRANSPORTRTSP) {
            *transports[id - ID_TRANSPORTZOV] = token.GetEnum(kTransports);
        } else {
            switch (id) {
            case ID_IPCONFIGMODE:
                m_ipConfigMode = token.GetEnum(kIpConfigModes);
                break;
            case ID_SERIALPROTOCOL:
                m_serialProtocol = token.GetEnum(kSerialProtocols);
                break;
            case ID_SERIALMODE:
                m_serialMode = token.GetEnum(kSerialModes);
                break;
            case ID_ADDRESS:
            case ID_NETMASK:
            case ID_GATEWAY: {
                // The three elements share one parser and differ only in the field they fill. Text
                // that the address rejects ends the whole read.
                ZRN_Address& address = id == ID_ADDRESS ? m_address : id == ID_NETMASK ? m_netmask : m_gateway;
                status = address.SetText(value);
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
                break;
            }
            case ID_PORT: {
                // The port that the address text already names leaves that text as it was read
                // ("096.168.0.20:80" stays so, as ZRN_Address reads every octet as decimal); another
                // port rewrites it.
                const int32_t port = static_cast<int32_t>(token.GetUint32());
                // The comparison is with the address as read so far, which suits the order of
                // WriteCommunications, where "address" comes before "port".
                if (port == m_address.GetPort()) break;
                status = m_address.SetPort(port);
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
                break;
            }
            case ID_MULTIDROPID:
                m_multidropId = token.GetUint32();
                break;
            case ID_SERIALBAUDRATE:
                m_serialBaudRate = token.GetUint32();
                break;
            case ID_ETHERNETMTU:
                m_ethernetMtu = token.GetUint32();
                break;
            case ID_SERIALRXTERM:
                m_serialRxTerm = token.GetBool();
                break;
            case ID_SERIALTXTERM:
                m_serialTxTerm = token.GetBool();
                break;
            case ID_SERIALEXPECTRESPONSE:
                m_serialExpectResponse = token.GetBool();
                break;
            case ID_EXPECTRESPONSEPASSTHROUGH:
                m_passThroughExpectResponse = token.GetBool();
                break;
            default:
                // A second "communications" or an element of another name.
                return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
        }
        // Moves past the end tag of a child that has one, so that the next round starts at a
        // sibling or at the end of the group.
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}
