#pragma once
#include <benchmark/benchmark.h>
#include <chrono>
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
    // Reports the software's time per iteration since the start ("software_ms") beside the wire
    // time of the bytes each iteration puts on the line and reads ("wire_ms"), and their ratio
    // ("software_share"; the target is under 0.05).
    static void ReportShare(benchmark::State& state, double wireBytes, std::chrono::steady_clock::time_point start) {
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        const double wire = WireMilliseconds(wireBytes);
        const double software = state.iterations() ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
        state.counters["wire_ms"] = wire;
        state.counters["software_ms"] = software;
        state.counters["software_share"] = wire > 0 ? software / wire : 0;
    }

private:
    ZRN_BenchLink m_link;
    ZRN_BenchPtyResponder m_camera;
    ZRN_TransportSerial* m_transport = nullptr;
};
