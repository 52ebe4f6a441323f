#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>
#include "camera/Camera.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/MessagePhysical.h"
#include "comm/TransportEthernet.h"
#include "comm/TransportSerial.h"
#include "core/Condition.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "ntcip/MessageNtcip.h"
#include "ntcip/NtcipCommunity.h"
#include "support/CommandOutput.h"
#include "support/LoopbackUdp.h"
#include "support/PeerProcess.h"
#include "support/TempFolder.h"
#include "support/WorkerDrain.h"

namespace ntciptest {

inline std::vector<uint8_t> RawBytes(const ZRN_MessagePhysical& m) {
    return std::vector<uint8_t>(m.GetRawBuffer(), m.GetRawBuffer() + m.GetByteCount());
}

// "30 3E 02" as bytes.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline std::string HexText(const std::vector<uint8_t>& bytes) {
    std::string out;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof(b), "%02X ", v);
        out += b;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Returns once everything posted to the Worker so far has run.
using zrntest::DrainWorker;

// A camera object of the maker's line on an NTCIP link (protocol 4, or 5 on HDLC).
class NtcipCamera : public ZRN_Camera {
public:
    explicit NtcipCamera(int32_t modelType = 6, int32_t protocol = ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP)
        : ZRN_Camera(modelType, protocol) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// What a message ended with: its status, its results (read through its replies), and where the
// answer came from.
struct Outcome {
    ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
    std::vector<ZRN_Variant> results;
    ZRN_Address responseAddress;
    uint32_t messageId = 0;

    std::vector<uint32_t> Uints() const {
        std::vector<uint32_t> out;
        for (const auto& v : results) {
            int32_t i = 0;
            out.push_back(v.GetInt32(i) == ZRN_STATUS_OK ? static_cast<uint32_t>(i) : 0xDEADBEEF);
        }
        return out;
    }
};

// Runs single messages on a camera's link outside the camera's scheduler: the message is this
// runner's child, and its results are taken before it is released.
class Runner : public ZRN_MessageParent {
public:
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outcome = Outcome{};
            m_outcome.status = child->GetStatus();
            m_outcome.messageId = child->GetMessageId();
            m_outcome.responseAddress = child->GetResponseAddress();
            uint32_t count = 0;
            if (child->GetResultCount(count) == ZRN_STATUS_OK) {
                for (uint32_t i = 0; i < count; ++i) {
                    ZRN_Variant v;
                    child->GetResult(i, v);
                    m_outcome.results.push_back(v);
                }
            }
        }
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }

    Outcome Run(ZRN_Message* message, uint32_t waitMs = 30000) {
        AddChild(message);
        message->Start(0);
        Outcome out;
        if (m_done.Wait(waitMs) != ZRN_STATUS_OK) return out;
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_outcome;
    }

private:
    std::mutex m_mutex;
    Outcome m_outcome;
    ZRN_Semaphore m_done{0, 1000};
};

// A camera object with its link to a far NTCIP device over UDP or a serial line.
class Link {
public:
    explicit Link(int32_t modelType = 6, int32_t protocol = ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP)
        : m_camera(new NtcipCamera(modelType, protocol)) {
        ZRN_MessageNtcip::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
    }
    ~Link() {
        m_camera->Close();
        DrainWorker();
        m_camera.reset();
        DrainWorker();
        ZRN_NtcipCommunity::Set(ZRN_NtcipCommunity::DEFAULT);
    }

    bool LinkUdp(uint16_t port, uint32_t responseTimeoutMs = 1000) {
        ZRN_Address address;
        if (address.Parse(L"127.0.0.1:" + std::to_wstring(port) + L";1") != ZRN_STATUS_OK) return false;
        return Attach(new ZRN_TransportEthernet, address, responseTimeoutMs);
    }
    bool LinkSerial(const std::wstring& path, int32_t deviceId, uint32_t responseTimeoutMs = 1000) {
        ZRN_Address address;
        if (address.Parse(path) != ZRN_STATUS_OK) return false;
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(0);
        address.SetDeviceId(deviceId);
        return Attach(new ZRN_TransportSerial, address, responseTimeoutMs);
    }

    // A message of the camera's protocol for an id with unsigned arguments, run to its end.
    Outcome Run(uint32_t id, std::vector<uint32_t> args = {}, int32_t maxTries = 3) {
        ZRN_Message* message = nullptr;
        Outcome failed;
        failed.status = CreateMessage(m_camera.get(), id, message);
        if (failed.status != ZRN_STATUS_OK) return failed;
        for (uint32_t a : args) message->AddArgUint(a);
        message->SetMaxTries(maxTries);
        return m_runner.Run(message);
    }
    Outcome Run(ZRN_Message* message) { return m_runner.Run(message); }

    NtcipCamera& Camera() { return *m_camera; }

private:
    bool Attach(ZRN_Transport* transport, const ZRN_Address& address, uint32_t responseTimeoutMs) {
        m_camera->GetCommParams()->SetResponseTimeout(responseTimeoutMs);
        if (m_camera->SetAddressAndTransport(transport, address) != ZRN_STATUS_OK) return false;
        transport->Start();
        return true;
    }

    std::unique_ptr<NtcipCamera> m_camera;
    Runner m_runner;
};

// A UDP port on 127.0.0.1 that was free a moment ago.
inline uint16_t FreeUdpPort() { return zrntest::FreeLoopbackUdpPort(); }

// Sends one datagram to 127.0.0.1:port and waits for an answer: the answer, or nothing.
inline std::vector<uint8_t> UdpExchange(uint16_t port, const std::vector<uint8_t>& request, int waitMs) {
    const std::vector<std::vector<uint8_t>> answers = zrntest::LoopbackUdpAsk(port, request, waitMs, 0);
    return answers.empty() ? std::vector<uint8_t>() : answers.front();
}

// A GetRequest of rangePanLeftLimit.0 with the default community: a probe that any agent here
// answers.
inline std::vector<uint8_t> ProbeRequest() {
    return Hex("30 2B 02 01 00 04 06 6B 6F 62 61 6C 74 A0 1E 02 01 01 02 01 00 02 01 00 30 13 30 11 06 0D 2B 06 01 04 "
               "01 89 36 04 02 07 01 02 00 05 00");
}

// Waits (up to 10 s) until an agent on the port answers the probe.
inline bool WaitForAgent(uint16_t port) {
    for (int i = 0; i < 100; ++i)
        if (!UdpExchange(port, ProbeRequest(), 100).empty()) return true;
    return false;
}

inline std::string PeerScript(const char* name) { return std::string(ZRN_SOURCE_DIR) + "/tests/peers/" + name; }

// tests/peers/hdlc_snmp_bridge.py between a serial line and an agent, started and waited for until
// it reads the line (its ready file): a request sent before would have its answers only after the
// camera gave up on it.
class HdlcBridge {
public:
    // The line, the agent's port and further options of the bridge.
    bool Start(const std::string& line, uint16_t agentPort, const std::vector<std::string>& options = {}) {
        m_process.Stop();
        const std::string ready = m_folder.Path() + "/ready";
        unlink(ready.c_str());
        std::vector<std::string> args = {"/usr/bin/python3", PeerScript("hdlc_snmp_bridge.py"), line,
                                         std::to_string(agentPort), "--ready", ready};
        args.insert(args.end(), options.begin(), options.end());
        if (!m_process.Start(args)) return false;
        for (int i = 0; i < 3000; ++i) {  // up to a minute, while the bridge runs
            struct stat st {};
            if (stat(ready.c_str(), &st) == 0) return true;
            if (!m_process.IsRunning()) return false;
            usleep(20000);
        }
        return false;
    }

private:
    TempFolder m_folder;
    PeerProcess m_process;
};

// snmpd from the test's own configuration on 127.0.0.1 at a free port, never as root: the
// community "kobalt" may read and write, and override lines serve the NTCIP objects given. An
// override keeps only the last value set; an object that a camera takes commands through, where
// each command counts, is served by tests/peers/snmpd_pass_store.sh, which notes every SET.
class Snmpd {
public:
    static constexpr const char* kNtcip = ".1.3.6.1.4.1.1206.4.2.";

    // Lines "[-rw] OID TYPE VALUE" of override lines (OIDs after 1.3.6.1.4.1.1206.4.2.), lines
    // "-journal OID TYPE VALUE" of writable objects whose every SET is noted (TYPE "integer" or
    // "octet", an octet string's VALUE as hexadecimal bytes "03 00 00 00"), and further
    // communities that may read and write.
    bool Start(const std::vector<std::string>& overrides, const std::vector<std::string>& communities = {}) {
        m_port = FreeUdpPort();
        const std::string dir = m_folder.Path();
        chmod(dir.c_str(), 0755);
        const std::string persist = dir + "/persist";
        mkdir(persist.c_str(), 0777);
        chmod(persist.c_str(), 0777);
        m_persist = persist;
        m_store = dir + "/store";
        mkdir(m_store.c_str(), 0777);
        chmod(m_store.c_str(), 0777);
        // snmpd runs as nobody when the tests run as root, and a checkout in a private folder
        // (under /root, say) is closed to nobody: the pass program runs from a copy in the
        // agent's own folder.
        const std::string pass = dir + "/snmpd_pass_store.sh";
        std::error_code copied;
        std::filesystem::copy_file(PeerScript("snmpd_pass_store.sh"), pass,
                                   std::filesystem::copy_options::overwrite_existing, copied);
        if (copied || chmod(pass.c_str(), 0644) != 0) {
            fprintf(stderr, "snmpd: the pass program could not be copied to %s\n", pass.c_str());
            return false;
        }
        const std::string conf = dir + "/snmpd.conf";
        {
            std::ofstream out(conf);
            out << "agentAddress udp:127.0.0.1:" << m_port << "\n";
            out << "rwcommunity kobalt 127.0.0.1\n";
            for (const auto& c : communities) out << "rwcommunity " << c << " 127.0.0.1\n";
            for (const auto& line : overrides) {
                std::istringstream in(line);
                std::string word, rest;
                in >> word;
                if (word == "-journal") {
                    std::string oid, type;
                    in >> oid >> type >> std::ws;
                    std::getline(in, rest);
                    const std::string file = m_store + "/value" + kNtcip + oid;
                    std::ofstream(file) << type << "\n" << rest << "\n";
                    chmod(file.c_str(), 0666);
                    out << "pass " << kNtcip << oid << " /bin/sh " << pass << " " << m_store
                        << "\n";
                    continue;
                }
                out << "override ";
                if (word == "-rw") {
                    out << "-rw ";
                    in >> word;
                }
                std::getline(in, rest);
                out << kNtcip << word << rest << "\n";
            }
            out << "[snmp] persistentDir " << persist << "\n";
        }
        chmod(conf.c_str(), 0644);
        std::vector<std::string> args;
        if (getuid() == 0) args = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        const std::vector<std::string> snmpd = {"env", "MIBS=", "snmpd", "-f", "-C", "-c", conf, "-I", "-smux", "-Lo"};
        args.insert(args.end(), snmpd.begin(), snmpd.end());
        if (!m_process.Start(args, 240)) return false;
        return WaitForAgent(m_port);
    }
    uint16_t Port() const { return m_port; }

    // The value of an NTCIP object as snmpget prints it ("5", "02 81 23 28", "\"text\"").
    std::string Get(const std::string& oid) {
        CommandOutput out;
        out.Run({"snmpget", "-v1", "-c", "kobalt", "-On", "-Oqv", "-t", "2", "-r", "1",
                 "127.0.0.1:" + std::to_string(m_port), kNtcip + oid},
                30, {{"MIBS", ""}, {"SNMP_PERSISTENT_DIR", m_persist}, {"SNMPCONFPATH", m_folder.Path()}});
        std::string text = out.text;
        auto trim = [&text] {
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        };
        trim();
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
        trim();
        return text;
    }

    // The values set on a "-journal" object so far, in order, as the pass program took them
    // ("03 7d 00 00", "3").
    std::vector<std::string> Writes(const std::string& oid) const {
        std::vector<std::string> values;
        std::ifstream in(m_store + "/journal");
        const std::string name = kNtcip + oid + " ";
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(name, 0) != 0) continue;
            const size_t value = line.find(' ', name.size());
            values.push_back(value == std::string::npos ? std::string() : line.substr(value + 1));
        }
        return values;
    }

private:
    TempFolder m_folder;
    PeerProcess m_process;
    uint16_t m_port = 0;
    std::string m_persist;
    std::string m_store;
};

// The objects of one camera for snmpd: its module table, limits, position, preset and motion
// objects (the last ones writable, every value set on them noted).
inline std::vector<std::string> CameraAgentObjects() {
    const std::vector<std::string> lines = {
        "7.1.2.0 integer 100",     "7.1.3.0 integer 35900",     "7.1.6.0 integer 500",
        "7.1.7.0 integer 9500",    "7.1.8.0 integer 3000",      "7.1.9.0 integer 100",
        "7.4.6.0 integer 1234",    "7.4.7.0 integer 4321",      "7.4.8.0 integer 0",
        "7.4.10.0 integer 0",      "7.5.2.0 octet_str 0x80",    "7.5.5.0 octet_str 0xC0",
        "7.3.3.0 integer 1",       "7.11.1.0 integer 0",        "7.6.5.0 octet_str 0x14",
        "7.6.4.0 octet_str 0x3C05", "7.6.7.0 octet_str 0x0A",   "7.6.6.0 octet_str 0x1E0A",
        "-journal 7.3.1.0 integer 0", "-journal 7.3.2.0 integer 0", "-journal 7.4.1.0 octet 00 00 00 00",
        "-journal 7.4.2.0 octet 00 00 00 00",
        "6.1.2.0 integer 1",       "6.1.3.1.1.1 integer 1",
        "6.1.3.1.4.1 octet_str \"Corvane CV390P-H.264 HD\"",
        "6.1.3.1.5.1 octet_str \"20140924 - v2.7.5\"",       "6.1.3.1.6.1 integer 3",
    };
    return lines;
}

}  // namespace ntciptest
