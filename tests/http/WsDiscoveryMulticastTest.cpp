// A Probe sent to the WS-Discovery group and the ProbeMatches of a far responder, inside a network
// namespace that the test makes: there the loopback carries multicast, and nothing leaves the
// machine. The responder (tests/peers/wsd_responder.py) checks the Probe with its own parser.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include "comm/Address.h"
#include "comm/IoHandleSocket.h"
#include "http/MessageWsDiscovery.h"
#include "http/SoapBodyWsDiscovery.h"
#include "http/WsAddressingHeaderExtension.h"
#include "support/CommandOutput.h"
#include "support/PeerProcess.h"

namespace {

// A network namespace of the test's own, with loopback up, multicast on and the multicast route
// on it; removed with the object.
class NetworkNamespace {
public:
    // The process id in the name keeps simultaneous runs apart.
    NetworkNamespace() : m_name("zrnwsd" + std::to_string(getpid())) {
        // Usually there is nothing to delete, so this fails and leaves its text in m_failure. The
        // test reads that text only when a later step has failed, and by then that step has
        // overwritten it.
        Ip({"netns", "del", m_name});  // a leftover of an interrupted run
        if (!Ip({"netns", "add", m_name})) return;
        // Set before the links are configured, so that the destructor also removes a namespace
        // that was only half set up.
        m_made = true;
        m_ready = Ip({"-n", m_name, "link", "set", "lo", "up"}) && Ip({"-n", m_name, "link", "set", "lo", "multicast", "on"}) &&
                  Ip({"-n", m_name, "route", "add", "224.0.0.0/4", "dev", "lo"});
    }
    ~NetworkNamespace() {
        if (m_made) Ip({"netns", "del", m_name});
    }
    bool IsReady() const { return m_ready; }
    const std::string& Name() const { return m_name; }
    const std::string& Failure() const { return m_failure; }

private:
    // The arguments are taken by value because "ip" is put in front of them: {"netns", "add",
    // name} runs "ip netns add name".
    bool Ip(std::vector<std::string> args) {
        args.insert(args.begin(), "ip");
        CommandOutput ip;
        ip.Run(args, 10);
        if (ip.exitCode != 0) m_failure = ip.text;
        return ip.exitCode == 0;
    }

    std::string m_name;
    bool m_made = false;
    bool m_ready = false;
    std::string m_failure;
};

// The thread fills this and the test reads it after join, so no lock is needed. The defaults are
// failures, so a thread that returns early cannot pass for a successful one.
struct Exchange {
    ZRN_Status sendStatus = ZRN_STATUS_INTERNAL_ERROR;
    bool answered = false;
    std::string answer;
    ZRN_Status parseStatus = ZRN_STATUS_INTERNAL_ERROR;
};

// On a thread that has entered the namespace: sends the Probe to the group until an answer comes
// (the responder may still be starting), then reads the answer into the response message.
void ProbeInNamespace(const std::string& name, ZRN_MessageWsDiscovery& probe, ZRN_MessageWsDiscovery& response,
                      Exchange& exchange) {
    const int ns = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0) return;
    // setns moves only the calling thread, which is why the probe runs on a thread of its own. A
    // socket belongs to the namespace it was created in, so it is opened after this step. The
    // descriptor may be closed at once, as the thread stays in the namespace without it.
    const bool entered = setns(ns, CLONE_NEWNET) == 0;
    close(ns);
    if (!entered) return;
    ZRN_IoHandleSocket socket;
    if (socket.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP) != ZRN_STATUS_OK) return;
    // A datagram sent before the responder listens is lost, so the Probe is repeated. 50 attempts
    // with a wait of up to 200 ms each give it about 10 seconds.
    for (int attempt = 0; attempt < 50 && !exchange.answered; ++attempt) {
        int32_t sent = 0;
        exchange.sendStatus = socket.WriteMessage(&probe, 0, &sent);
        if (exchange.sendStatus != ZRN_STATUS_OK) break;
        pollfd readable = {socket.GetSocket(), POLLIN, 0};
        // A timeout gives 0 and an error -1; both lead to the next attempt, and ReadMessage is
        // called only when something has arrived.
        if (poll(&readable, 1, 200) != 1) continue;
        if (socket.ReadMessage(&response) != ZRN_STATUS_OK) break;
        // Set before parsing, so the test can tell an unreadable answer from none at all. The raw
        // text is kept for the failure message.
        exchange.answered = true;
        exchange.answer.assign(reinterpret_cast<const char*>(response.GetRawBuffer()), response.GetByteCount());
        exchange.parseStatus = response.ParseRawReadBufferForARequest();
    }
    socket.Close(0, 0);
}

}  // namespace

TEST(WsDiscoveryMulticastPeer, ProbeToTheGroupIsAnsweredWithProbeMatches) {
    if (geteuid() != 0) GTEST_SKIP() << "making a network namespace needs root";
    NetworkNamespace space;
    ASSERT_TRUE(space.IsReady()) << space.Failure();
    // Declared after the namespace and so destroyed before it, also when an assertion leaves the
    // test early.
    PeerProcess responder;
    ASSERT_TRUE(responder.Start({"ip", "netns", "exec", space.Name(), "/usr/bin/python3",
                                 std::string(ZRN_SOURCE_DIR) + "/tests/peers/wsd_responder.py", "--timeout", "60"},
                                70));

    ZRN_MessageWsDiscovery probe;
    ZRN_SoapBodyWsDiscovery& body = *probe.GetBody();
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(body.m_probe));
    body.m_probe->m_Types.emplace_back(L"NetworkVideoTransmitter", L"http://www.onvif.org/ver10/network/wsdl");
    body.SetKind(ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE);
    ZRN_WsAddressingHeaderExtension& addressing = *probe.GetAddressing();
    addressing.m_action = L"http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe";
    addressing.m_messageId = L"urn:uuid:0b9d6c1e-2f43-4d7a-9a51-3c2e8f0d4a11";
    addressing.m_to = L"urn:schemas-xmlsoap-org:ws:2005:04:discovery";
    ZRN_Address group;
    ASSERT_EQ(ZRN_STATUS_OK, group.SetText(L"239.255.255.250:3702"));
    ASSERT_EQ(ZRN_STATUS_OK, probe.SetAddress(group));
    // Generated once, after the body, the addressing headers and the address are set. The attempts
    // all send this one message, so any answer relates to the same message id.
    ASSERT_EQ(ZRN_STATUS_OK, probe.GenerateRawSendBuffer());

    ZRN_MessageWsDiscovery response;
    Exchange exchange;
    // std::thread copies its arguments, so std::ref is needed for the results to reach these
    // objects. The join follows directly: the thread is there for the namespace, not to run in
    // parallel.
    std::thread prober(ProbeInNamespace, space.Name(), std::ref(probe), std::ref(response), std::ref(exchange));
    prober.join();
    responder.Stop();

    // The checks follow the exchange from sending through answer to parsing, so the first to fail
    // names the stage. This one also fails when the thread could not enter the namespace or open
    // its socket.
    ASSERT_EQ(ZRN_STATUS_OK, exchange.sendStatus);
    ASSERT_TRUE(exchange.answered) << "no answer from the responder";
    ASSERT_EQ(ZRN_STATUS_OK, exchange.parseStatus) << exchange.answer;
    ZRN_SoapBodyWsDiscovery& answer = *response.GetBody();
    EXPECT_EQ(ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE_MATCHES, answer.GetKind());
    EXPECT_EQ(addressing.m_messageId, response.GetAddressing()->m_relatesTo);
    ASSERT_TRUE(answer.m_probeMatches);
    // Asserted before the elements 0 and 1 are used below.
    ASSERT_EQ(2u, answer.m_probeMatches->m_ProbeMatch.size());
    const ZRN_WsDiscProbeMatchType& match = *answer.m_probeMatches->m_ProbeMatch[0];
    ASSERT_TRUE(match.m_EndpointReference);
    EXPECT_EQ(L"urn:uuid:7f1c0a2e-0000-4000-8000-00000000cafe", match.m_EndpointReference->m_Address);
    ASSERT_EQ(2u, match.m_Types.size());
    // Namespace and local name are compared separately, so the prefix chosen by the responder does
    // not matter.
    EXPECT_EQ(L"http://www.onvif.org/ver10/network/wsdl", match.m_Types[0].GetNamespace());
    EXPECT_EQ(L"NetworkVideoTransmitter", match.m_Types[0].GetLocalName());
    EXPECT_EQ(L"http://www.onvif.org/ver10/device/wsdl", match.m_Types[1].GetNamespace());
    EXPECT_EQ(L"Device", match.m_Types[1].GetLocalName());
    // The order counts, and "%20" stays escaped. The extra parentheses keep the commas in the
    // braces from splitting the macro's arguments.
    EXPECT_EQ((std::deque<std::wstring>{L"onvif://www.onvif.org/type/video_encoder", L"onvif://www.onvif.org/name/Gate%20North"}),
              match.m_Scopes);
    EXPECT_EQ((std::deque<std::wstring>{L"http://127.0.0.1/onvif/device_service", L"http://[::1]/onvif/device_service"}),
              match.m_XAddrs);
    EXPECT_EQ(4u, match.m_MetadataVersion);
    // A match without scopes is still accepted and gives an empty list.
    EXPECT_TRUE(answer.m_probeMatches->m_ProbeMatch[1]->m_Scopes.empty());
}
