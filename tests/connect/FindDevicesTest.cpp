// The Find Devices dialog: its refusals, the records a search is made of, and Refresh.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QListWidget>
#include <arpa/inet.h>
#include "quorrel/ModelTestSupport.h"
#include "LearnOptions.h"
#include "LearnOptionsDialog.h"
#include "cameras/LearnDeviceList.h"
#include "support/PeerProcess.h"

namespace {

// Widens byte by byte, which is right only for plain ASCII text such as the paths used here.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
// Answers the shell's status, 0 when the folders exist afterwards. The quotes keep a path with
// spaces in one piece.
int mkdirs(const std::string& path) { return system(("mkdir -p '" + path + "'").c_str()); }

using Item = ZRN_LearnOptions::Item;

// A link's value is derived from its text by LinkValue, as the dialog's code expects, while the
// protocol's value is given directly. All protocols share the text "p", so only the value tells
// them apart.
ZRN_LearnOptions Options(std::vector<std::pair<std::wstring, bool>> links, std::vector<std::pair<int32_t, bool>> protocols) {
    ZRN_LearnOptions options;
    for (auto& [text, checked] : links) options.links.push_back({text, ZRN_LearnOptions::LinkValue(text), checked});
    for (auto& [value, checked] : protocols) options.protocols.push_back({L"p", value, checked});
    return options;
}

ZRN_NetworkInterface Adapter(const char* address, const char* netmask) {
    ZRN_NetworkInterface adapter(1, L"Ethernet Port 1", ZRN_NetworkInterface::ZRN_KIND_ETHERNET, ZRN_MacAddress());
    in_addr a{}, m{};
    inet_pton(AF_INET, address, &a);
    inet_pton(AF_INET, netmask, &m);
    adapter.m_addresses.emplace_back(ntohl(a.s_addr), ntohl(m.s_addr), ZRN_NetworkInterfaceAddress::ZRN_DHCP_NO);
    return adapter;
}

struct RefusalCase {
    const char* name;
    std::vector<std::pair<std::wstring, bool>> links;
    std::vector<std::pair<int32_t, bool>> protocols;
    // The number of the refusal, or 0 when the choice is accepted.
    int32_t refusal;
};

TEST(FindDevices, RefusesChoicesThatCannotFindAnything) {
    // Several reasons can hold at once, and the table fixes which one wins. Ethernet with only
    // protocol 2 lacks both an Ethernet protocol (346) and a serial link (349), and 346 is
    // answered. A serial link with only protocol 0 lacks an Ethernet link (347) and a serial
    // protocol (348), and 347 is answered. The link's text must be exactly "Ethernet"; any other
    // spelling counts as serial.
    const RefusalCase cases[] = {
        {"nothing", {{L"Ethernet", false}}, {{0, false}}, 345},
        {"no link, Cohu", {}, {{6, true}}, 347},
        {"no link, internal camera", {}, {{2, true}}, 349},
        {"serial link, ZOV only", {{L"/dev/ttyS0", true}}, {{0, true}}, 347},
        {"serial link, internal camera", {{L"/dev/ttyS0", true}}, {{2, true}}, 0},
        {"Ethernet, serial-only protocol", {{L"Ethernet", true}}, {{2, true}}, 346},
        {"both links, ZOV", {{L"Ethernet", true}, {L"/dev/ttyS0", true}}, {{0, true}}, 348},
        {"Ethernet, ZOV and internal camera", {{L"Ethernet", true}}, {{0, true}, {2, true}}, 349},
        {"Ethernet, Pelco D", {{L"Ethernet", true}}, {{3, true}}, 0},
        {"ethernet in other case is serial", {{L"ethernet", true}}, {{0, true}}, 347},
        {"Pelco P counts nowhere", {{L"Ethernet", true}}, {{11, true}}, 346},
    };
    for (const RefusalCase& c : cases)
        EXPECT_EQ(c.refusal, ZRN_LearnOptionsDialog::Validate(Options(c.links, c.protocols))) << c.name;
}

struct RecordCase {
    const char* name;
    int32_t protocol;
    int32_t port;
    int32_t deviceId;
    // Expected on the first record alone; the subnet records never carry it.
    bool broadcastFlag;
};

TEST(FindDevices, AllHostsRecordIsFollowedByOneRecordPerSubnet) {
    // Two made-up adapters replace the machine's own, so the number of records does not depend on
    // where the test runs.
    ZRN_LearnOptions::SetInterfaceEnumerator([](std::vector<ZRN_NetworkInterface>& out) {
        out.push_back(Adapter("192.168.7.20", "255.255.255.0"));
        out.push_back(Adapter("10.1.2.3", "255.255.0.0"));
        return ZRN_STATUS_OK;
    });
    const RecordCase cases[] = {
        {"ZOV", 0, 53935, 0, true},
        {"Pelco D", 3, 55001, 255, false},
    };
    for (const RecordCase& c : cases) {
        ZRN_LearnDeviceList list;
        // The unchecked serial link must add no record, which leaves one for all hosts and one for
        // each of the two adapters.
        ZRN_LearnOptions options = Options({{L"Ethernet", true}, {L"/dev/ttyS9", false}}, {{c.protocol, true}});
        ASSERT_EQ(ZRN_STATUS_OK, options.MakeDeviceList(list));
        ASSERT_EQ(3, list.GetCount()) << c.name;
        const char* hosts[] = {"255.255.255.255", "192.168.7.255", "10.1.255.255"};
        for (int32_t i = 0; i < 3; ++i) {
            ZRN_LearnDevice record;
            list.GetDevice(i, record);
            const ZRN_Address& a = record.GetAddress();
            in_addr expected{};
            inet_pton(AF_INET, hosts[i], &expected);
            EXPECT_EQ(ntohl(expected.s_addr), a.GetIPv4()) << c.name << " " << i;
            EXPECT_EQ(c.port, a.GetPort()) << c.name;
            EXPECT_EQ(c.deviceId, a.GetDeviceId()) << c.name;
            EXPECT_EQ(i == 0 && c.broadcastFlag, a.IsBroadcast()) << c.name << " " << i;
            EXPECT_EQ(c.protocol, record.GetProtocol());
            EXPECT_EQ(0, record.GetConnect());
            EXPECT_EQ(L"Ethernet", record.GetName());
        }
    }
    // The enumerator is static, so it has to be put back for the tests that follow.
    ZRN_LearnOptions::SetInterfaceEnumerator(nullptr);
}

class FindDevicesGui : public ModelFixture {};

TEST_F(FindDevicesGui, RefreshKeepsChecksOfLinksThatAreStillThere) {
    // The model lists the two ends of a socat pair: a tty class folder whose entries have a device.
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    TempFolder sys;
    for (const char* name : {"a", "b"}) ASSERT_EQ(0, mkdirs(sys.Path() + "/" + name + "/device"));
    // Both ends of the pair lie in one folder, so the folder of end A serves for B as well.
    const std::string dir = pair.A().substr(0, pair.A().rfind('/'));
    m_model->SetSerialSearchFolders(Wide(sys.Path()), Wide(dir));
    const std::wstring ttyA = pair.WideA();

    // "/dev/gone" is not among the ports the model can find, so Refresh has to drop it even though
    // it is checked.
    ZRN_LearnOptions options = Options({{L"Ethernet", true}, {ttyA, true}, {L"/dev/gone", true}}, {{0, true}});
    ZRN_LearnOptionsDialog dialog(m_model.get());
    dialog.SetOptions(options);
    ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
    auto* links = dialog.GetDlgItemAs<QListWidget>(ZRN_LearnOptionsDialog::ZRN_ID_LINKS);
    ASSERT_NE(nullptr, links);
    EXPECT_TRUE(dialog.GetDlgItem(ZRN_LearnOptionsDialog::ZRN_ID_BROADCAST)->isEnabled());
    // Item 0 is the Ethernet link. The broadcast control follows its check at once, without a
    // Refresh.
    links->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dialog.GetDlgItem(ZRN_LearnOptionsDialog::ZRN_ID_BROADCAST)->isEnabled());
    dialog.Refresh();
    dialog.GetOptions(options);
    // Three again, but not the same three: the gone port has left and the pair's other end has
    // joined. Ethernet must stay unchecked, which shows that Refresh reads the checks from the
    // list and not from the options given at the start.
    ASSERT_EQ(3u, options.links.size());
    EXPECT_EQ(L"Ethernet", options.links[0].text);
    EXPECT_FALSE(options.links[0].checked);
    EXPECT_EQ(ttyA, options.links[1].text);
    EXPECT_TRUE(options.links[1].checked);
    EXPECT_FALSE(options.links[2].checked) << "a new port comes unchecked";
    EXPECT_EQ(3, links->count());
    // OK with a serial link and only ZOV checked is refused and the dialog stays.
    dialog.OnOK();
    // This is the serial link with protocol 0 from the table of refusals, here reached through the
    // real dialog.
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(L"In order to find devices using an ethernet based protocol you must select at least one ethernet "
              L"communications link.",
              m_hooks.boxes[0].text);
    // An accepted dialog would have a result other than 0.
    EXPECT_EQ(0, dialog.result());
}

}  // namespace
