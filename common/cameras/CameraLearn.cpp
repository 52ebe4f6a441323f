/*
 * Provides a camera whose model is not known yet, for a device that is still to be identified. It
 * accepts every model reply and fills in link defaults by protocol and transport. The constructor
 * does not set these defaults, so SetDefaultCommParams has to be called once the transport type is
 * in place. Link settings already chosen are kept, while the response time-out is overwritten.
 */
#include "cameras/CameraLearn.h"
#include <vector>
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/Transport.h"
#include "core/LogSite.h"
#include "platform/os/SerialPort.h"

ZRN_SOURCE_FILE();

namespace {

struct SerialDefaults {
    std::vector<int32_t> rates;
    int32_t parity;
    uint32_t timeout;
    uint32_t sendGap;  // 0: unchanged
};

// The serial defaults of a protocol; false for a protocol that does not run on a serial link.
bool SerialDefaultsOf(int32_t protocol, SerialDefaults& d) {
    switch (protocol) {
        // The same values that ZRN_CameraHitachiCommon sets for the x35 camera, with 38400 first.
        case 2: d = {{38400, 4800, 9600, 19200, 57600}, ZRN_SerialPort::ZRN_SERIAL_PARITY_EVEN, 120, 101}; return true;
        case 3: d = {{2400, 9600, 4800}, ZRN_SerialPort::ZRN_SERIAL_PARITY_NONE, 516, 0}; return true;
        case 5: d = {{9600}, ZRN_SerialPort::ZRN_SERIAL_PARITY_NONE, 604, 0}; return true;
        case 6: d = {{9600, 4800, 2400}, ZRN_SerialPort::ZRN_SERIAL_PARITY_NONE, 204, 0}; return true;
        case 14: d = {{9600}, ZRN_SerialPort::ZRN_SERIAL_PARITY_NONE, 204, 0}; return true;
        case 9:
        case 10: d = {{19200}, ZRN_SerialPort::ZRN_SERIAL_PARITY_NONE, 412, 0}; return true;
        default: return false;
    }
}

// The protocol's UDP/TCP port on the devices; 0 for a protocol without one.
int32_t DefaultPortOf(int32_t protocol) {
    switch (protocol) {
        case 0: return 53935;
        case 3: return 55001;
        case 4: return 55000;
        case 6: return 55002;
        case 12: return 55003;
        case 14: return 55005;
        default: return 0;
    }
}

}  // namespace

ZRN_CameraLearn::ZRN_CameraLearn(int32_t protocol) : ZRN_Camera(-1, protocol) {}

ZRN_CameraLearn::~ZRN_CameraLearn() = default;

// With model -1 there is nothing to compare a reply with, so any reply passes, even a null one.
ZRN_Status ZRN_CameraLearn::VerifyModelReply(ZRN_Message* /*reply*/) { return ZRN_STATUS_OK; }

ZRN_Status ZRN_CameraLearn::SetDefaultCommParams() {
    ZRN_CameraCommParams* comm = GetCommParams();
    if (!comm) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t protocol = GetProtocol();
    const int32_t transportType = comm->GetTransportType();
    ZRN_Address& address = comm->GetAddress();

    if (transportType != ZRN_Transport::ZRN_TRANSPORT_TYPE_UDP && transportType != ZRN_Transport::ZRN_TRANSPORT_TYPE_TCP) {
        // The start values are the very ones tested as "not set" below, so a getter that leaves
        // its variable alone leads to the default.
        int32_t baudRate = 0, parity = -1, stopBits = 0, byteSize = 0;
        address.GetBaudRate(baudRate);
        address.GetParity(parity);
        address.GetStopBits(stopBits);
        address.GetByteSize(byteSize);
        SerialDefaults d;
        // Checked before anything is changed: protocol 4 on a serial link fails here with the
        // parameters untouched.
        if (!SerialDefaultsOf(protocol, d)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Learn - No serial link defaults for protocol %d", protocol);
            return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        }
        // A fixed rate such as 9600 is kept along with the present baud list; only 0 or -1 brings
        // in the protocol's list.
        if (baudRate == 0 || baudRate == -1) {
            comm->ClearBaudRates();
            for (int32_t rate : d.rates) comm->AddBaudRate(rate);
            const ZRN_Status st = comm->SetBaudRate(-1);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
        if (byteSize == 0) comm->SetByteSize(8);
        if (parity == -1) comm->SetParity(d.parity);
        if (stopBits == 0) comm->SetStopBits(ZRN_SerialPort::ZRN_SERIAL_STOPBITS_ONE);
        comm->SetResponseTimeout(d.timeout);
        if (d.sendGap != 0) comm->SetSendGap(d.sendGap);
        return ZRN_STATUS_OK;
    }

    address.SetBaudRate(1);
    comm->SetResponseTimeout(2000);
    // A port already chosen wins, even for a protocol without a default port. Protocol 5 over UDP
    // thus works with a port set and fails with INVALID_CALL without one.
    if (address.GetPort() != 0) return ZRN_STATUS_OK;
    const int32_t port = DefaultPortOf(protocol);
    if (port == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Learn - No default port for protocol %d", protocol);
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // The port is set on a copy, so the address in use stays unchanged if SetPort fails, and the
    // change goes through SetAddress as a whole.
    ZRN_Address withPort = address;
    ZRN_Status st = withPort.SetPort(port);
    if (st == ZRN_STATUS_OK) st = comm->SetAddress(withPort);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
