// The advanced network, Ethernet protocols and serial protocols dialogs on their own: what they
// show, what OK takes and what it refuses.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include "ConfigureAdvancedNetworkSettingsDialog.h"
#include "ConfigureEthernetProtocolsDialog.h"
#include "ConfigureSerialProtocolsDialog.h"
#include "DevConfigTestSupport.h"
#include "core/TextHelpers.h"
#include "support/StringText.h"
#include "widgets/ComboBoxEnum.h"
#include "widgets/IPAddressCtrl.h"

namespace {

// Shared by the three suites through the aliases below: the suites get names of their own for the
// test output while running on the same fixture.
class DialogGui : public ModelFixture {
protected:
    // The text of the one box shown since the last call; empty when none was.
    std::wstring TakeBox() {
        // Emptying the list after reading keeps a box of one case from being taken for the answer
        // to the next.
        if (m_hooks.boxes.empty()) return std::wstring();
        std::wstring text = m_hooks.boxes.back().text;
        m_hooks.boxes.clear();
        return text;
    }
};

using A = ZRN_ConfigureAdvancedNetworkSettingsDialog;
using E = ZRN_ConfigureEthernetProtocolsDialog;
using S = ZRN_ConfigureSerialProtocolsDialog;

using AdvancedNetworkGui = DialogGui;
using EthernetProtocolsGui = DialogGui;
using SerialProtocolsGui = DialogGui;

}  // namespace

TEST_F(AdvancedNetworkGui, OkChecksEachEntryAndDropsWhatDhcpSupplies) {
    // host, domain, search, dns2 and ntp2 are typed into the open dialog; the three lists are what
    // an accepted dialog must hold afterwards.
    struct Case {
        const char* what;
        bool dnsFromDhcp;
        bool ntpFromDhcp;
        const wchar_t* host;
        const wchar_t* domain;
        const wchar_t* search;
        const wchar_t* dns2;
        const wchar_t* ntp2;
        int32_t refusal;  // 0: accepted
        A::TextList searchDomains;
        A::TextList dnsServers;
        A::TextList ntpServers;
    };
    // Each accepted search text with these two names must give this list, whether commas, blanks
    // or both part them. The underscore is allowed in a search domain, though cam_1 is refused as
    // a host name.
    const A::TextList two = {L"a.example", L"b_x.example"};
    const Case cases[] = {
        {"all valid, empty host", false, false, L"", L"example.net", L"a.example, b_x.example", L"10.0.0.2", L"ntp.example",
         0, two, {L"10.0.0.1", L"10.0.0.2"}, {L"10.0.0.9", L"ntp.example"}},
        {"blanks alone", false, false, L"cam-1", L"", L"a.example  b_x.example", L"", L"", 0, two, {L"10.0.0.1"}, {L"10.0.0.9"}},
        {"repeated commas", false, false, L"cam", L"", L",,a.example,,,b_x.example,", L"", L"", 0, two, {L"10.0.0.1"},
         {L"10.0.0.9"}},
        {"host with underscore", false, false, L"cam_1", L"", L"", L"", L"", 486, {}, {}, {}},
        {"bad domain", false, false, L"", L"bad domain!", L"", L"", L"", 488, {}, {}, {}},
        {"bad search domain", false, false, L"", L"", L"good.example bad!", L"", L"", 487, {}, {}, {}},
        {"bad NTP server", false, false, L"", L"", L"", L"", L"ntp server", 485, {}, {}, {}},
        {"DHCP drops the bad DNS entries", true, false, L"", L"bad domain!", L"a.example bad! b_x.example", L"", L"", 0, two,
         {L"10.0.0.1"}, {L"10.0.0.9"}},
        {"DHCP drops the bad NTP server", false, true, L"", L"", L"", L"", L"ntp server", 0, {}, {L"10.0.0.1"},
         {L"10.0.0.9"}},
    };
    for (const Case& c : cases) {
        A dialog;
        // The first server of each kind is set before Create and stays valid throughout, so a
        // refusal can only come from what the case types in.
        dialog.m_dnsServers = {L"10.0.0.1"};
        dialog.m_ntpServers = {L"10.0.0.9"};
        // NTP has to be on for the bad NTP server to be refused.
        dialog.m_ntpEnabled = true;
        ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
        dialog.GetDlgItemAs<QCheckBox>(A::ZRN_ID_DNS_FROM_DHCP)->setChecked(c.dnsFromDhcp);
        dialog.GetDlgItemAs<QCheckBox>(A::ZRN_ID_NTP_FROM_DHCP)->setChecked(c.ntpFromDhcp);
        dialog.SetDlgItemText(A::ZRN_ID_HOST_NAME, c.host);
        dialog.SetDlgItemText(A::ZRN_ID_DOMAIN, c.domain);
        dialog.SetDlgItemText(A::ZRN_ID_SEARCH, c.search);
        dynamic_cast<ZRN_IPAddressCtrl*>(dialog.GetDlgItem(A::ZRN_ID_DNS2))->SetText(c.dns2);
        dialog.SetDlgItemText(A::ZRN_ID_NTP2, c.ntp2);
        dialog.OnOK();
        if (c.refusal) {
            EXPECT_EQ(0, dialog.result()) << c.what;
            std::wstring expected = StringText(c.refusal);
            // The message has a placeholder for the offending name: of "good.example bad!" only
            // "bad!" is put in.
            if (c.refusal == 487) expected.replace(expected.find(L"%s"), 2, L"bad!");
            EXPECT_EQ(expected, TakeBox()) << c.what;
            continue;
        }
        EXPECT_EQ(ZRN_Dialog::ZRN_IDOK, dialog.result()) << c.what;
        EXPECT_EQ(L"", TakeBox()) << c.what;
        // With DNS from DHCP a bad search domain is left out silently and the good ones around it
        // are kept: "a.example bad! b_x.example" gives two names.
        EXPECT_EQ(c.searchDomains, dialog.m_searchDomains) << c.what;
        EXPECT_EQ(c.dnsServers, dialog.m_dnsServers) << c.what;
        EXPECT_EQ(c.ntpServers, dialog.m_ntpServers) << c.what;
        if (c.dnsFromDhcp) {
            // The domain typed in is not merely left unchecked but emptied.
            EXPECT_EQ(L"", dialog.m_domain) << c.what;
        }
    }
}

TEST_F(AdvancedNetworkGui, ShowsAndKeepsAtMostThreeServersOfEachKind) {
    A dialog;
    // Four of each kind go in, one more than the dialog has fields for; the fourth is gone after
    // OK.
    dialog.m_dnsServers = {L"10.0.0.1", L"10.0.0.2", L"10.0.0.3", L"10.0.0.4"};
    dialog.m_ntpServers = {L"a.example", L"b.example", L"c.example", L"d.example"};
    dialog.m_ntpEnabled = false;
    // The DNS fields are disabled by this, yet their servers must still come back on OK. The same
    // holds for the NTP fields with NTP off.
    dialog.m_dnsFromDhcp = true;
    ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
    EXPECT_EQ(L"10.0.0.3", dynamic_cast<ZRN_IPAddressCtrl*>(dialog.GetDlgItem(A::ZRN_ID_DNS3))->GetText());
    EXPECT_FALSE(dialog.GetDlgItem(A::ZRN_ID_DNS1)->isEnabled()) << "DNS from DHCP";
    EXPECT_FALSE(dialog.GetDlgItem(A::ZRN_ID_NTP1)->isEnabled()) << "NTP off";
    EXPECT_FALSE(dialog.GetDlgItem(A::ZRN_ID_NTP_FROM_DHCP)->isEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(A::ZRN_ID_HOST_NAME)->isEnabled());
    dialog.OnOK();
    ASSERT_EQ(ZRN_Dialog::ZRN_IDOK, dialog.result());
    EXPECT_EQ((A::TextList{L"10.0.0.1", L"10.0.0.2", L"10.0.0.3"}), dialog.m_dnsServers);
    EXPECT_EQ((A::TextList{L"a.example", L"b.example", L"c.example"}), dialog.m_ntpServers);
}

TEST_F(EthernetProtocolsGui, TurningAServiceOnFillsItsDefaultPort) {
    // An empty port or a 0 counts as unset and is replaced by the default; a port already entered,
    // such as 1234, is kept.
    struct Case {
        int32_t check;
        int32_t edit;
        const wchar_t* port;
        const wchar_t* expected;
    } cases[] = {
        {1160, 1161, L"", L"55000"},  {1160, 1161, L"1234", L"1234"}, {1175, 1177, L"0", L"3702"},
        {1172, 1174, L"", L"55003"},  {1169, 1171, L"", L"55003"},    {1181, 1183, L"", L"55004"},
    };
    for (const auto& c : cases) {
        E dialog;
        ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
        dialog.SetDlgItemText(c.edit, c.port);
        // click() acts as the user does and emits clicked(), which setChecked() would not.
        dialog.GetDlgItemAs<QCheckBox>(c.check)->click();
        EXPECT_EQ(c.expected, dialog.GetDlgItemText(c.edit)) << c.check;
        EXPECT_EQ(c.check != 1175, dialog.GetDlgItem(c.edit)->isEnabled()) << "WS-Discovery's port stays fixed";
    }
}

TEST_F(EthernetProtocolsGui, OkRefusesPortsOutsideTheRangeOfEnabledServices) {
    // The range is checked only while the service is on: 0 is refused for an enabled service and
    // taken for a disabled one. 65535 is the highest port accepted.
    struct Case {
        bool enabled;
        const wchar_t* port;
        bool accepted;
    } cases[] = {{true, L"0", false}, {true, L"70000", false}, {true, L"65535", true}, {false, L"0", true}};
    for (const auto& c : cases) {
        E dialog;
        dialog.m_enabled[E::ZRN_FLAG_NTCIP] = c.enabled;
        // -1 is no entry of the transport list, so the combo box shows nothing chosen; the value
        // must survive OK and not turn into the first entry.
        dialog.m_transports[E::ZRN_PORT_NTCIP] = -1;
        dialog.m_transports[E::ZRN_PORT_COHU] = 1;
        ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
        EXPECT_EQ(-1, dynamic_cast<ZRN_ComboBoxEnum*>(dialog.GetDlgItem(1226))->currentIndex());
        dialog.SetDlgItemText(1161, c.port);
        dialog.OnOK();
        EXPECT_EQ(c.accepted ? 1 : 0, dialog.result()) << c.port;
        EXPECT_EQ(c.accepted ? L"" : StringText(351), TakeBox()) << c.port;
        if (!c.accepted) continue;
        EXPECT_EQ(static_cast<int32_t>(std::stoul(c.port)), dialog.m_ports[E::ZRN_PORT_NTCIP]);
        EXPECT_EQ(-1, dialog.m_transports[E::ZRN_PORT_NTCIP]) << "nothing chosen stays -1";
        EXPECT_EQ(1, dialog.m_transports[E::ZRN_PORT_COHU]);
    }
}

TEST_F(SerialProtocolsGui, TheModelDecidesWhatIsOffered) {
    // Model 10 offers fewer protocols, fixes the address and lets the mode be chosen. An unknown
    // model, -1, is treated like model 6.
    struct Case {
        int32_t model;
        int protocols;
        bool addressEditable;
        bool modeEditable;
        int32_t modeBack;
    } cases[] = {{10, 4, false, true, 0}, {6, 6, true, false, 1}, {-1, 6, true, false, 1}};
    for (const auto& c : cases) {
        S dialog;
        dialog.m_modelType = c.model;
        dialog.m_serialProtocol = 3;
        // Every case starts with mode 0, so a 1 after OK shows that the dialog set the mode itself
        // where the user cannot choose it.
        dialog.m_serialMode = 0;
        ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
        EXPECT_EQ(c.protocols, dialog.GetDlgItemAs<QComboBox>(S::ZRN_ID_PROTOCOL)->count()) << c.model;
        EXPECT_EQ(c.addressEditable, dialog.GetDlgItem(S::ZRN_ID_ADDRESS)->isEnabled()) << c.model;
        EXPECT_EQ(c.modeEditable, dialog.GetDlgItem(S::ZRN_ID_MODE)->isEnabled()) << c.model;
        dialog.OnOK();
        EXPECT_EQ(c.modeBack, dialog.m_serialMode) << c.model;
    }
}

TEST_F(SerialProtocolsGui, AnAddressOutsideOneByteIsRefusedAtOkWithItsRange) {
    S dialog;
    dialog.m_modelType = 6;
    dialog.m_serialProtocol = 13;
    dialog.m_cameraAddress = 0;
    // One check box stands for both terminators, so two different values show as partially
    // checked.
    dialog.m_rxTerm = true;
    dialog.m_txTerm = false;
    ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
    EXPECT_EQ(QStringLiteral("1"), dialog.GetDlgItemAs<QLineEdit>(S::ZRN_ID_ADDRESS)->text()) << "a stored 0 shows as 1";
    EXPECT_TRUE(dialog.GetDlgItem(S::ZRN_ID_EXPECT_RESPONSE)->isEnabled()) << "pass-through";
    EXPECT_EQ(Qt::PartiallyChecked, dialog.GetDlgItemAs<QCheckBox>(S::ZRN_ID_TERMINATOR)->checkState());
    QWidget* ok = dialog.GetDlgItem(ZRN_Dialog::ZRN_IDOK);
    // Pelco-D and Cohu carry the address in one byte, also over Ethernet: 300 would answer at 44.
    const std::wstring range = L"Please enter a camera address between 1 and 255.";
    for (const char* text : {"0", "", "256", "300", "20000", "16384"}) {
        dialog.GetDlgItemAs<QLineEdit>(S::ZRN_ID_ADDRESS)->setText(QString::fromLatin1(text));
        EXPECT_TRUE(ok->isEnabled()) << text << ": OK says why, a grey button does not";
        // QDialog uses 0 for rejected and 1 for accepted; a result still at -1 proves that OnOK
        // did not close the dialog. It is set again in each round because the same dialog is
        // reused.
        dialog.setResult(-1);
        dialog.OnOK();
        EXPECT_EQ(-1, dialog.result()) << text << " was taken";
        EXPECT_EQ(range, TakeBox()) << text;
        // The exchange field holds the 1 shown for the stored 0, and none of the refused texts may
        // change it.
        EXPECT_EQ(1u, dialog.m_cameraAddress) << text << " reached the exchange field";
    }
    // Both ends of the range and a value between them are taken by the same dialog after the
    // refusals, so a refusal leaves it usable.
    for (auto [text, taken] : {std::pair{"255", 255u}, {"1", 1u}, {"17", 17u}}) {
        dialog.GetDlgItemAs<QLineEdit>(S::ZRN_ID_ADDRESS)->setText(QString::fromLatin1(text));
        dialog.setResult(-1);
        dialog.OnOK();
        EXPECT_EQ(1, dialog.result()) << text;
        EXPECT_EQ(L"", TakeBox()) << text;
        EXPECT_EQ(taken, dialog.m_cameraAddress) << text;
    }
    EXPECT_TRUE(dialog.m_rxTerm);
    EXPECT_FALSE(dialog.m_txTerm) << "the mixed state keeps both";
}

TEST_F(EthernetProtocolsGui, TwoProtocolsOnOnePortAreNamedAndRefused) {
    // Transport 0 is UDP and 1 is TCP. A clash needs the same port, the same transport and both
    // protocols on: 4002 on UDP and on TCP may stand side by side, and so may two equal ports
    // while Cohu is off. Port 53935 on UDP clashes with a protocol for which the case sets
    // nothing.
    struct Case {
        const char* what;
        int32_t ntcipTransport, cohuTransport;
        const wchar_t* ntcipPort;
        const wchar_t* cohuPort;
        bool cohuOn;
        const wchar_t* box;  // empty: taken
    } cases[] = {
        {"both on UDP 4002", 0, 0, L"4002", L"4002", true,
         L"NTCIP Protocol and Cohu Protocol cannot both use UDP port 4002: each protocol needs a port of its own."},
        {"UDP and TCP", 0, 1, L"4002", L"4002", true, L""},
        {"Cohu off", 0, 0, L"4002", L"4002", false, L""},
        {"the maker's own port", 0, 0, L"53935", L"55002", true,
         L"ZOV Protocol and NTCIP Protocol cannot both use UDP port 53935: each protocol needs a port of its own."},
        {"apart", 0, 0, L"55000", L"55002", true, L""},
    };
    for (const auto& c : cases) {
        E dialog;
        dialog.m_enabled[E::ZRN_FLAG_NTCIP] = true;
        dialog.m_enabled[E::ZRN_FLAG_COHU] = c.cohuOn;
        // ONVIF and the web server on one port are one server's.
        dialog.m_enabled[E::ZRN_FLAG_ONVIF] = dialog.m_enabled[E::ZRN_FLAG_WEB] = true;
        dialog.m_ports[E::ZRN_PORT_ONVIF] = dialog.m_ports[E::ZRN_PORT_WEB] = 55003;
        dialog.m_transports[E::ZRN_PORT_NTCIP] = c.ntcipTransport;
        dialog.m_transports[E::ZRN_PORT_COHU] = c.cohuTransport;
        ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
        // The ports are typed after Create, so the check has to work on the contents of the fields
        // and not on the values the dialog was opened with.
        dialog.SetDlgItemText(1161, c.ntcipPort);
        dialog.SetDlgItemText(1165, c.cohuPort);
        dialog.setResult(-1);
        dialog.OnOK();
        EXPECT_EQ(c.box, TakeBox()) << c.what;
        // A non-empty box text means refusal, so the result must still be the -1 set above.
        EXPECT_EQ(*c.box ? -1 : 1, dialog.result()) << c.what;
    }
}

TEST_F(SerialProtocolsGui, AValueNotInTheTablesLeavesOkDisabled) {
    S dialog;
    dialog.m_modelType = 10;
    dialog.m_serialProtocol = 14;  // not offered to the encoder
    dialog.m_serialMode = 0;
    // A protocol the model does not offer is no error at Create: the dialog opens with nothing
    // selected.
    ASSERT_EQ(ZRN_STATUS_OK, dialog.Create());
    EXPECT_EQ(-1, dialog.GetDlgItemAs<QComboBox>(S::ZRN_ID_PROTOCOL)->currentIndex());
    EXPECT_FALSE(dialog.GetDlgItem(ZRN_Dialog::ZRN_IDOK)->isEnabled());
    // Choosing an offered entry is all it takes to enable OK again.
    dialog.GetDlgItemAs<QComboBox>(S::ZRN_ID_PROTOCOL)->setCurrentIndex(0);
    EXPECT_TRUE(dialog.GetDlgItem(ZRN_Dialog::ZRN_IDOK)->isEnabled());
}
