#pragma once
#include <cstdint>
#include "BenchLink.h"
#include "BenchPtyResponder.h"
#include "comm/TransportSerial.h"

// A link context joined to a responder over a pseudo terminal by the serial transport at 9600
// baud, 8N1. Closing stops the transport and lets the Worker finish what it still holds.
class ZRN_BenchSerialLink {
public:
    ZRN_BenchSerialLink(int32_t protocol, int32_t modelType, ZRN_BenchPtyResponder::Answer answer)
        : m_link(protocol, modelType), m_camera(std::move(answer)) {}
    ~ZRN_BenchSerialLink();
    ZRN_BenchSerialLink(const ZRN_BenchSerialLink&) = delete;
    ZRN_BenchSerialLink& operator=(const ZRN_BenchSerialLink&) = delete;

    // Opens the pseudo terminal and starts the transport; deviceId 0 leaves the address's
    // device id unset.
    bool Open(uint32_t deviceId = 0);
    // Queues a created message on the transport and waits for it; true when it succeeded.
    bool Exchange(ZRN_Message* created);
    ZRN_BenchLink& Context() { return m_link; }
    ZRN_TransportSerial& Transport() { return *m_transport; }

    // The time of so many bytes of 10 bits each at 9600 baud.
    static double WireMilliseconds(double bytes) { return bytes * 10.0 * 1000.0 / 9600.0; }

private:
    ZRN_BenchLink m_link;
    ZRN_BenchPtyResponder m_camera;
    ZRN_TransportSerial* m_transport = nullptr;
};
