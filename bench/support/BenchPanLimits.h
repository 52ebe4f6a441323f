#pragma once
#include <cstdint>
#include <vector>
#include "BenchSnmpd.h"
#include "ntcip/MessageNtcip.h"

// The NTCIP Get that the benchmarks send every agent: the pan limits (two objects), as the
// controller's codec writes it with request-id 1. (A benchmark that includes this links the NTCIP
// library.)
inline std::vector<uint8_t> BenchPanLimitsGet() {
    ZRN_MessageNtcip m;
    m.SetMessageId(35);
    m.SetSequenceNumber(1);
    m.SetSequenceAssigned(true);
    m.GenerateRawSendBuffer();
    return std::vector<uint8_t>(m.GetRawBuffer(), m.GetRawBuffer() + m.GetByteCount());
}

// snmpd serving the pan limits (100 and 35900) for the whole run, stopped at exit; null when it
// did not answer the Get.
inline ZRN_BenchSnmpd* BenchPanLimitsAgent() {
    static ZRN_BenchSnmpd agent;
    static const bool started = agent.Start(
        {".1.3.6.1.4.1.1206.4.2.7.1.2.0 integer 100", ".1.3.6.1.4.1.1206.4.2.7.1.3.0 integer 35900"}, BenchPanLimitsGet());
    return started ? &agent : nullptr;
}
