/*
 * Checks the enumeration of network adapters against two references: the output of the ip tool on
 * the same machine, and a network namespace whose adapters the test sets up itself. For the
 * second, the test program starts itself again inside the namespace with an environment variable
 * set, and the fixture at the end skips its tests when that variable is absent. The address
 * records are also tested alone, with fixed values and no system access.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <sstream>
#include "comm/NetworkInterface.h"
#include "support/CommandOutput.h"

namespace {

// Widens byte by byte, which is right only for ASCII such as dotted addresses.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Gives the address in network byte order, as the records store it. Text that does not parse
// records a test failure and yields 0.
uint32_t Net(const std::string& dotted) {
    in_addr a{};
    EXPECT_EQ(1, inet_pton(AF_INET, dotted.c_str(), &a)) << dotted;
    return a.s_addr;
}

// "index address/prefix brd broadcast" of every non-loopback IPv4 address, as the ip tool lists them.
struct IpLine {
    uint32_t index;
    std::string address, broadcast;
    uint32_t prefix;
};

std::vector<IpLine> IpAddrWithoutLoopback() {
    CommandOutput out;
    EXPECT_TRUE(out.Run({"ip", "-4", "-o", "addr"}, 10));
    std::vector<IpLine> lines;
    std::istringstream in(out.text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string index, name, family, cidr, word;
        words >> index >> name >> family >> cidr;
        if (family != "inet" || name == "lo") continue;
        IpLine l{static_cast<uint32_t>(std::stoul(index)), cidr.substr(0, cidr.find('/')), "",
                 static_cast<uint32_t>(std::stoul(cidr.substr(cidr.find('/') + 1)))};
        // The broadcast is optional and has no fixed position, so the remaining words are
        // searched; without one the field stays empty and is not compared.
        while (words >> word) {
            if (word == "brd") words >> l.broadcast;
        }
        lines.push_back(l);
    }
    return lines;
}

void ExpectAgreesWithIpTool() {
    std::vector<ZRN_NetworkInterface> interfaces;
    ASSERT_EQ(ZRN_STATUS_OK, EnumerateNetworkInterfaces(interfaces));
    std::vector<IpLine> expected = IpAddrWithoutLoopback();
    // Runs on across all adapters, because the tool's list is flat. The comparison therefore needs
    // both sides to list addresses in the same order.
    size_t at = 0;
    for (size_t i = 0; i < interfaces.size(); ++i) {
        const auto& nic = interfaces[i];
        EXPECT_EQ(L"Ethernet Port " + std::to_wstring(i + 1), nic.m_name);
        EXPECT_EQ(ZRN_NetworkInterface::ZRN_KIND_ETHERNET, nic.m_kind);
        for (const auto& a : nic.m_addresses) {
            // Ends the helper before it reads past the tool's list when the enumeration found more
            // addresses.
            ASSERT_LT(at, expected.size());
            const IpLine& e = expected[at++];
            EXPECT_EQ(e.index, nic.m_adapterIndex);
            EXPECT_EQ(Wide(e.address), a.m_addressText);
            EXPECT_EQ(Net(e.address), a.m_address);
            // A prefix of 0 is handled apart because shifting a 32-bit value by 32 is undefined.
            // For 24 the shift is 8 and gives 0xFFFFFF00, then put in network order.
            const uint32_t mask = e.prefix == 0 ? 0 : htonl(0xFFFFFFFFu << (32 - e.prefix));
            EXPECT_EQ(mask, a.m_netmask);
            if (!e.broadcast.empty()) {
                EXPECT_EQ(Wide(e.broadcast), a.m_broadcastText);
            }
        }
    }
    // Catches the opposite case, an address the tool lists but the enumeration missed.
    EXPECT_EQ(expected.size(), at);
}

TEST(NetworkInterfacePeer, ListAgreesWithIpTool) { ExpectAgreesWithIpTool(); }

TEST(NetworkInterfaceRecords, BroadcastAndTextsFromHostOrderValues) {
    ZRN_NetworkInterfaceAddress a(0xC0A80114u, 0xFFFFFF00u, ZRN_NetworkInterfaceAddress::ZRN_DHCP_UNKNOWN);
    EXPECT_EQ(L"192.168.1.20", a.m_addressText);
    EXPECT_EQ(L"255.255.255.0", a.m_netmaskText);
    EXPECT_EQ(L"192.168.1.255", a.m_broadcastText);
    EXPECT_EQ(Net("192.168.1.255"), a.m_broadcast);
    EXPECT_EQ(Net("192.168.1.20"), a.m_address);
    ZRN_NetworkInterfaceGateway g(0x0A000001u, ZRN_NetworkInterfaceAddress::ZRN_DHCP_YES);
    EXPECT_EQ(L"10.0.0.1", g.m_addressText);
    EXPECT_EQ(Net("10.0.0.1"), g.m_address);
    EXPECT_EQ(ZRN_NetworkInterfaceAddress::ZRN_DHCP_YES, g.m_dhcp);
}

TEST(NetworkInterfaceRecords, EnumerationAppendsToWhatTheListHolds) {
    std::vector<ZRN_NetworkInterface> interfaces;
    interfaces.emplace_back(99, L"kept", 6, ZRN_MacAddress());
    ASSERT_EQ(ZRN_STATUS_OK, EnumerateNetworkInterfaces(interfaces));
    ASSERT_GE(interfaces.size(), 1u);
    EXPECT_EQ(L"kept", interfaces[0].m_name);
    // A machine may have no adapter besides loopback. If there is one, its number starts at 1 and
    // ignores the entry already in the list.
    if (interfaces.size() > 1) {
        EXPECT_EQ(L"Ethernet Port 1", interfaces[1].m_name);
    }
}

// Inside a namespace of its own: v0 with a static and a leased address and a default gateway,
// its peer v1 without an address, and a second pair v2/v3 that is down.
TEST(NetworkInterfacePeer, NamespaceWithKnownAdapters) {
    char self[4096] = {};
    // readlink writes no terminator, so one byte is held back from the zeroed buffer.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // set -e stops at the first ip command that fails. exec replaces the shell with the test
    // program, so the exit code checked below is that of the inner run.
    const std::string script = std::string(
                                   "set -e; ip link add v0 type veth peer name v1; "
                                   "ip addr add 192.168.1.20/24 dev v0; "
                                   "ip addr add 10.2.0.5/16 dev v0 valid_lft 300 preferred_lft 300; "
                                   "ip link set v0 up; ip link set v1 up; "
                                   "ip route add default via 192.168.1.1 dev v0; "
                                   "ip link add v2 type veth peer name v3; exec ") +
                               self + " --gtest_filter=NetworkInterfaceInsideNamespacePeer.*";
    CommandOutput out;
    // The options map the user to root in a new user namespace, which permits the ip commands, and
    // give the script a network of its own, so the machine's adapters stay untouched.
    ASSERT_TRUE(out.Run({"unshare", "-rn", "sh", "-c", script}, 60, {{"ZRN_TEST_IN_NETNS", "1"}})) << out.text;
    EXPECT_EQ(0, out.exitCode) << out.text;
    // Skipped tests are not counted as passed, so this proves that both inner tests really ran.
    // The number must follow when a test is added to the fixture below.
    EXPECT_NE(std::string::npos, out.text.find("[  PASSED  ] 2 tests")) << out.text;
}

class NetworkInterfaceInsideNamespacePeer : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("ZRN_TEST_IN_NETNS")) GTEST_SKIP() << "runs inside the namespace test";
    }
};

TEST_F(NetworkInterfaceInsideNamespacePeer, ListAgreesWithIpTool) { ExpectAgreesWithIpTool(); }

TEST_F(NetworkInterfaceInsideNamespacePeer, NamesAddressesAndGateways) {
    std::vector<ZRN_NetworkInterface> interfaces;
    ASSERT_EQ(ZRN_STATUS_OK, EnumerateNetworkInterfaces(interfaces));
    // Two veth pairs make four adapters. Loopback is not listed, but those that are down or have
    // no address are.
    ASSERT_EQ(4u, interfaces.size());
    int withAddresses = 0;
    for (size_t i = 0; i < interfaces.size(); ++i) {
        const auto& nic = interfaces[i];
        EXPECT_EQ(L"Ethernet Port " + std::to_wstring(i + 1), nic.m_name);
        EXPECT_TRUE(nic.m_mac.IsSet());
        if (nic.m_addresses.empty()) {
            EXPECT_TRUE(nic.m_gateways.empty());  // listed all the same
            continue;
        }
        ++withAddresses;
        // Only v0 gets this far. Its addresses are expected in the order the script added them,
        // and the /16 of the second gives the broadcast 10.2.255.255.
        ASSERT_EQ(2u, nic.m_addresses.size());
        EXPECT_EQ(L"192.168.1.20", nic.m_addresses[0].m_addressText);
        EXPECT_EQ(L"192.168.1.255", nic.m_addresses[0].m_broadcastText);
        EXPECT_EQ(L"10.2.0.5", nic.m_addresses[1].m_addressText);
        EXPECT_EQ(L"255.255.0.0", nic.m_addresses[1].m_netmaskText);
        EXPECT_EQ(L"10.2.255.255", nic.m_addresses[1].m_broadcastText);
        // One leased address makes the adapter a DHCP adapter, as its records say.
        EXPECT_EQ(ZRN_NetworkInterfaceAddress::ZRN_DHCP_YES, nic.m_addresses[0].m_dhcp);
        ASSERT_EQ(1u, nic.m_gateways.size());
        EXPECT_EQ(L"192.168.1.1", nic.m_gateways[0].m_addressText);
        EXPECT_EQ(ZRN_NetworkInterfaceAddress::ZRN_DHCP_YES, nic.m_gateways[0].m_dhcp);
    }
    // Without this count the test would also pass if every adapter came back without addresses,
    // since the loop skips those.
    EXPECT_EQ(1, withAddresses);
}

}  // namespace
