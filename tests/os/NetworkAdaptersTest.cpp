/*
 * Checks the adapters that ZRN_NetworkAdapters::Enumerate returns, once against the output of the
 * ip tool on the same system and once against fixed values in a network namespace built by a
 * script. The comparison parses ip's text into line records, drops the loopback links and walks
 * both lists by position, so the order of links and addresses counts as well as their content. For
 * the fixed values the program starts itself again under unshare with an environment variable set.
 * Without that variable the fixture skips its tests, so in a plain run they show as skipped, not
 * failed.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <sstream>
#include "platform/os/NetworkAdapters.h"
#include "support/CommandOutput.h"

namespace {

// An IPv4 address with the link that holds it; the address is in host byte order.
struct IpAddrLine {
    uint32_t index;
    std::string name;
    uint32_t address;
    uint32_t prefix;
};

struct IpLinkLine {
    uint32_t index;
    std::string name;
    bool loopback;
    std::string mac;  // "aa:bb:..", empty for links without an Ethernet address
};

uint32_t ToHost(const std::string& dotted) {
    in_addr a{};
    EXPECT_EQ(1, inet_pton(AF_INET, dotted.c_str(), &a)) << dotted;
    return ntohl(a.s_addr);
}

std::vector<IpAddrLine> IpAddr() {
    CommandOutput out;
    EXPECT_TRUE(out.Run({"ip", "-4", "-o", "addr"}, 10));
    EXPECT_EQ(0, out.exitCode) << out.text;
    std::vector<IpAddrLine> lines;
    std::istringstream in(out.text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string index, name, family, cidr;
        words >> index >> name >> family >> cidr;
        if (family != "inet") continue;
        const size_t slash = cidr.find('/');
        // stoul stops at the colon, so "2:" reads as 2. An address without a slash stands for a
        // single host: prefix 32.
        lines.push_back({static_cast<uint32_t>(std::stoul(index)), name, ToHost(cidr.substr(0, slash)),
                         slash == std::string::npos ? 32u : static_cast<uint32_t>(std::stoul(cidr.substr(slash + 1)))});
    }
    return lines;
}

std::vector<IpLinkLine> IpLink() {
    CommandOutput out;
    EXPECT_TRUE(out.Run({"ip", "-o", "link"}, 10));
    EXPECT_EQ(0, out.exitCode) << out.text;
    std::vector<IpLinkLine> lines;
    std::istringstream in(out.text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string index, name, flags;
        words >> index >> name >> flags;
        // ip prints a veth link as "v0@v1:" and a plain one as "eth0:"; cutting at the first '@'
        // or ':' leaves "v0" and "eth0".
        name = name.substr(0, name.find_first_of("@:"));
        IpLinkLine l{static_cast<uint32_t>(std::stoul(index)), name, flags.find("LOOPBACK") != std::string::npos, ""};
        const size_t ether = line.find("link/ether ");
        // The searched text is 11 characters long, and six hex pairs with five colons make 17.
        if (ether != std::string::npos) l.mac = line.substr(ether + 11, 17);
        lines.push_back(l);
    }
    return lines;
}

// Formats the bytes as ip does, so that the texts can be compared: 0x0a, 0x1b gives "0a:1b". The
// buffer just holds a colon, two digits and the closing zero.
std::string MacText(const ZRN_NetworkAdapters::ZRN_Adapter& a) {
    std::string text;
    char part[4];
    for (uint32_t i = 0; i < a.hardwareLength; ++i) {
        snprintf(part, sizeof(part), i ? ":%02x" : "%02x", a.hardware[i]);
        text += part;
    }
    return text;
}

// Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. 24 gives
// 0xFFFFFF00; the prefix may not exceed 32.
uint32_t MaskOf(uint32_t prefix) { return prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix); }

// The adapter list agrees with what the ip tool reports for the same system.
void ExpectAgreesWithIpTool() {
    std::vector<ZRN_NetworkAdapters::ZRN_Adapter> adapters;
    // A failed ASSERT leaves only this function, not the test that called it, so callers should
    // have no later steps that rely on it.
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_NetworkAdapters::Enumerate(adapters));

    std::vector<IpLinkLine> links;
    for (const auto& l : IpLink()) {
        if (!l.loopback) links.push_back(l);
    }
    // The loop indexes both lists with i, so a difference in size has to stop here.
    ASSERT_EQ(links.size(), adapters.size());
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].index, adapters[i].index);
        EXPECT_EQ(links[i].name, adapters[i].name);
        if (!links[i].mac.empty()) {
            EXPECT_EQ(links[i].mac, MacText(adapters[i]));
        }
    }

    // Keeps only addresses whose link passed the loopback filter, in ip's order.
    std::vector<IpAddrLine> expected;
    for (const auto& a : IpAddr()) {
        for (const auto& l : links) {
            if (l.index == a.index) expected.push_back(a);
        }
    }
    std::vector<IpAddrLine> actual;
    for (const auto& adapter : adapters) {
        // The prefix is a dummy: this list serves only for its size, and the masks are compared
        // below.
        for (const auto& a : adapter.addresses) actual.push_back({adapter.index, adapter.name, a.address, 0});
    }
    ASSERT_EQ(expected.size(), actual.size());
    // Runs on across all adapters, since the expected addresses are one flat list; the size check
    // above keeps it in range.
    size_t at = 0;
    for (const auto& adapter : adapters) {
        for (const auto& a : adapter.addresses) {
            EXPECT_EQ(expected[at].index, adapter.index);
            EXPECT_EQ(expected[at].address, a.address);
            EXPECT_EQ(MaskOf(expected[at].prefix), a.netmask);
            ++at;
        }
    }
}

TEST(NetworkAdaptersPeer, AgreeWithIpToolOnThisMachine) { ExpectAgreesWithIpTool(); }

// Runs the inner test below in a network namespace of its own with two veth pairs:
//   v0: 10.1.0.5/24 (static) and 10.2.0.5/16 (leased for 300 s), up, default route via 10.1.0.1
//   v1: the peer of v0, no address;  v2/v3: a second pair, down, no address.
TEST(NetworkAdaptersPeer, NamespaceWithKnownAdapters) {
    // set -e stops at the first failing command, so the tests do not run on half-built links. exec
    // puts the test program in the shell's place, which makes its exit code the script's.
    const char* setup =
        "set -e; ip link add v0 type veth peer name v1; "
        "ip addr add 10.1.0.5/24 dev v0; "
        "ip addr add 10.2.0.5/16 dev v0 valid_lft 300 preferred_lft 300; "
        "ip link set v0 up; ip link set v1 up; "
        "ip route add default via 10.1.0.1 dev v0; "
        "ip link add v2 type veth peer name v3; "
        "exec /proc/self/exe --gtest_filter=NetworkAdaptersInsideNamespacePeer.*";
    CommandOutput out;
    // The shell's /proc/self/exe would be the shell: hand over the test program's own path.
    char self[4096] = {};
    // readlink adds no closing zero; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    std::string script = setup;
    script.replace(script.find("/proc/self/exe"), 14, self);
    // unshare -n gives the network namespace, and -r maps the user to root inside it, which allows
    // links to be added without being root outside.
    ASSERT_TRUE(out.Run({"unshare", "-rn", "sh", "-c", script}, 60, {{"ZRN_TEST_IN_NETNS", "1"}})) << out.text;
    EXPECT_EQ(0, out.exitCode) << out.text;
    // Skipped tests also give exit code 0, so the count proves that both ran. A test added to the
    // fixture below changes this number.
    EXPECT_NE(std::string::npos, out.text.find("[  PASSED  ] 2 tests")) << out.text;
}

class NetworkAdaptersInsideNamespacePeer : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("ZRN_TEST_IN_NETNS")) GTEST_SKIP() << "runs inside the namespace test";
    }
};

TEST_F(NetworkAdaptersInsideNamespacePeer, AgreeWithIpTool) { ExpectAgreesWithIpTool(); }

// The expected values repeat the setup script above; change the two together.
TEST_F(NetworkAdaptersInsideNamespacePeer, AddressesGatewaysAndLeases) {
    std::vector<ZRN_NetworkAdapters::ZRN_Adapter> adapters;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_NetworkAdapters::Enumerate(adapters));
    ASSERT_EQ(4u, adapters.size());  // the loopback link is not listed
    const ZRN_NetworkAdapters::ZRN_Adapter* v0 = nullptr;
    for (const auto& a : adapters) {
        if (a.name == "v0") {
            v0 = &a;
        } else {
            EXPECT_TRUE(a.addresses.empty()) << a.name;
            EXPECT_TRUE(a.gateways.empty()) << a.name;
            EXPECT_EQ(ZRN_NetworkAdapters::ZRN_DHCP_UNKNOWN, a.dhcp) << a.name;
        }
        // veth links carry a six-byte Ethernet address even when they are down, as v2 and v3 are.
        EXPECT_EQ(6u, a.hardwareLength);
    }
    ASSERT_NE(nullptr, v0);
    ASSERT_EQ(2u, v0->addresses.size());
    EXPECT_EQ(ToHost("10.1.0.5"), v0->addresses[0].address);
    EXPECT_EQ(ToHost("255.255.255.0"), v0->addresses[0].netmask);
    EXPECT_EQ(ZRN_NetworkAdapters::ZRN_DHCP_UNKNOWN, v0->addresses[0].dhcp);  // a static address says nothing
    EXPECT_EQ(ToHost("10.2.0.5"), v0->addresses[1].address);
    EXPECT_EQ(ToHost("255.255.0.0"), v0->addresses[1].netmask);
    EXPECT_EQ(ZRN_NetworkAdapters::ZRN_DHCP_YES, v0->addresses[1].dhcp);
    // One leased address is enough for the whole adapter, although the static one stays unknown.
    EXPECT_EQ(ZRN_NetworkAdapters::ZRN_DHCP_YES, v0->dhcp);
    ASSERT_EQ(1u, v0->gateways.size());
    EXPECT_EQ(ToHost("10.1.0.1"), v0->gateways[0]);
}

}  // namespace
