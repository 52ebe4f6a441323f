#pragma once
#include <sys/types.h>
#include <cstdint>
#include <string>
#include <vector>

// snmpd on 127.0.0.1 at a free port, unprivileged, from a configuration of its own in a scratch
// folder: the community "kobalt" may read and write, and override lines serve the objects given.
// Stopped, and its folder removed, when the object goes.
class ZRN_BenchSnmpd {
public:
    ZRN_BenchSnmpd() = default;
    ~ZRN_BenchSnmpd();
    ZRN_BenchSnmpd(const ZRN_BenchSnmpd&) = delete;
    ZRN_BenchSnmpd& operator=(const ZRN_BenchSnmpd&) = delete;

    // Starts snmpd with one "override" line per element ("OID TYPE VALUE") and waits (up to
    // 10 s) until it answers the probe datagram; false when it does not.
    bool Start(const std::vector<std::string>& overrides, const std::vector<uint8_t>& probe);
    uint16_t Port() const { return m_port; }

    // A UDP port on 127.0.0.1 that was free a moment ago.
    static uint16_t FreePort();

private:
    std::string m_folder;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};
