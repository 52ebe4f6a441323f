// The Properties panel on a maker's camera whose device properties come from a configuration
// fixture: fields marked as they are typed, DHCP, the last network settings, time zones, and the
// four dialogs that change the device properties only after OK.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include "ConfigureAccessControlDialog.h"
#include "ConfigureAdvancedNetworkSettingsDialog.h"
#include "ConfigureEthernetProtocolsDialog.h"
#include "ConfigureSerialProtocolsDialog.h"
#include "DevConfigTestSupport.h"
#include "IPAddressTyping.h"
#include "PropertiesDialog.h"
#include "app/ModelApplicationEvent.h"
#include "core/TextHelpers.h"
#include "http/AuthRealm.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "properties/DevicePropertiesTimeZones.h"
#include "properties/DevicePropertiesUsers.h"
#include "support/StringText.h"
#include "widgets/ColorStatic.h"
#include "widgets/IPAddressCtrl.h"
#include "xml/SettingsQuorrel.h"

namespace {

using P = ZRN_PropertiesDialog;
// Runs the Properties panel in a shown window against a camera loaded from a fixture, and checks
// both what the panel shows and what reaches the device properties. An edit in the panel itself is
// stored at once, even when its label turns red, while the dialogs opened from its buttons store
// only on OK. Such a dialog runs inside ExecuteCommand, so a test first queues its action with
// OnNextModal and then runs the button's command. The address tests take their cases from the
// tables that also test the control alone.
constexpr uint32_t kRed = 0x0000FF;

class PropertiesPanelGui : public PanelFixture<P> {
protected:
    void SetUp() override {
        PanelFixture<P>::SetUp();
        SelectCamera();
    }
    const wchar_t* ComponentName() const override { return L"Dialog_Properties"; }
    // Takes the id of an address control; for another kind of control the cast gives null.
    ZRN_IPAddressCtrl* Ip(int32_t id) { return dynamic_cast<ZRN_IPAddressCtrl*>(m_panel->GetDlgItem(id)); }
    QLineEdit* Mtu() { return m_panel->GetDlgItemAs<QLineEdit>(P::ZRN_ID_MTU); }
    QCheckBox* Dhcp() { return m_panel->GetDlgItemAs<QCheckBox>(P::ZRN_ID_DHCP); }
    // Takes the label's id, not that of the field beside it: an id without a colour label also
    // gives false, and an expectation of "not red" would then pass without checking anything.
    bool IsRed(int32_t labelId) {
        auto* label = dynamic_cast<ZRN_ColorStatic*>(m_panel->GetDlgItem(labelId));
        return label && label->GetTextColor() == kRed;
    }
    std::wstring Tip(int32_t id) {
        std::wstring text;
        m_panel->GetToolTipText(id, text);
        return text;
    }
};

// The panel's window active, as a user's is: keys go to its focus child, and Tab selects the
// field it enters.
class PropertiesAddressScreenGui : public PropertiesPanelGui {
protected:
    void SetUp() override {
        PropertiesPanelGui::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // code below could use a window that was not created.
        if (HasFatalFailure()) return;
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    // The address of the device properties that the control edits.
    std::wstring Stored(int32_t id) {
        // An id other than the address or the netmask falls through to the gateway.
        const ZRN_Address& address = id == P::ZRN_ID_ADDRESS   ? m_properties->GetAddress()
                                     : id == P::ZRN_ID_NETMASK ? m_properties->GetNetmask()
                                                                : m_properties->GetGateway();
        return DottedAddress(address.GetIPv4());
    }
    // Runs the advanced network dialog from its button, with its first DNS server control edited
    // by the action before OK.
    void EditFirstDnsServer(const std::function<void(ZRN_IPAddressCtrl*)>& action) {
        // The action can be captured by reference because the dialog opens and closes within the
        // ExecuteCommand below, while the caller's function object still exists.
        OnNextModal([&action](ZRN_Dialog& d) {
            auto* dns = dynamic_cast<ZRN_IPAddressCtrl*>(d.GetDlgItem(ZRN_ConfigureAdvancedNetworkSettingsDialog::ZRN_ID_DNS1));
            if (dns) action(dns);
            else ADD_FAILURE() << "no DNS server control";
            d.OnOK();
            // A refused OK leaves the dialog open. It has to be cancelled here, or its modal loop
            // would go on and the test would hang.
            if (d.isVisible()) {
                ADD_FAILURE() << "OK was refused";
                d.OnCancel();
            }
        });
        m_panel->ExecuteCommand(P::ZRN_ID_ADVANCED);
    }
    std::wstring FirstDnsServer() {
        const auto& servers = m_properties->GetDnsServers();
        // An empty list reads as an empty text, so a missing server shows up as a failed
        // comparison and front() is not called on an empty list.
        return servers.empty() ? std::wstring() : servers.front();
    }
};

}  // namespace

TEST_F(PropertiesAddressScreenGui, TypedAndPastedAddressesAreStoredAsTyped) {
    for (int32_t id : {P::ZRN_ID_ADDRESS, P::ZRN_ID_NETMASK, P::ZRN_ID_GATEWAY}) {
        for (const IPAddressTypingCase& c : IPAddressTypingCases()) {
            Ip(id)->SetText(c.m_before);
            TypeIntoAddress(Ip(id), c);
            ExpectFieldsWithoutLeadingZero(Ip(id), c.m_name);
            EXPECT_EQ(c.m_after, Ip(id)->GetText()) << id << ": " << c.m_name;
            // The same table runs on all three controls, so ordinary addresses are also typed as
            // netmasks. They must be stored as typed whether or not they make sense there.
            EXPECT_EQ(c.m_after, Stored(id)) << id << ": " << c.m_name;
        }
        for (const IPAddressPasteCase& c : IPAddressPasteCases()) {
            Ip(id)->SetText(c.m_before);
            PasteIntoAddress(Ip(id), c.m_field, c.m_clipboard);
            EXPECT_EQ(c.m_after, Stored(id)) << id << ": pasted " << c.m_name;
        }
    }
}

TEST_F(PropertiesAddressScreenGui, TypedAndPastedDnsServersAreStoredAsTyped) {
    for (const IPAddressTypingCase& c : IPAddressTypingCases()) {
        // The dialog is opened afresh for each case, and the result is read from the device
        // properties only after its OK.
        EditFirstDnsServer([&c](ZRN_IPAddressCtrl* dns) {
            dns->SetText(c.m_before);
            TypeIntoAddress(dns, c);
            ExpectFieldsWithoutLeadingZero(dns, c.m_name);
        });
        EXPECT_EQ(c.m_after, FirstDnsServer()) << c.m_name;
    }
    for (const IPAddressPasteCase& c : IPAddressPasteCases()) {
        EditFirstDnsServer([&c](ZRN_IPAddressCtrl* dns) {
            dns->SetText(c.m_before);
            PasteIntoAddress(dns, c.m_field, c.m_clipboard);
        });
        EXPECT_EQ(c.m_after, FirstDnsServer()) << "pasted " << c.m_name;
    }
}

TEST_F(PropertiesPanelGui, ShowsTheFixtureAndDisablesEverythingWithoutCamera) {
    EXPECT_EQ(QStringLiteral("Lobby camera"), m_panel->GetDlgItemAs<QLineEdit>(P::ZRN_ID_NAME)->text());
    EXPECT_EQ(L"10.1.2.3", Ip(P::ZRN_ID_ADDRESS)->GetText());
    EXPECT_EQ(QStringLiteral("1400"), Mtu()->text());
    EXPECT_TRUE(Ip(P::ZRN_ID_ADDRESS)->isEnabled());
    // The panel stays open without a camera: its controls must be disabled, and the old camera's
    // MTU and time zone list must be gone.
    m_model->SetCurrentCamera(nullptr);
    for (int32_t id : {P::ZRN_ID_NAME, P::ZRN_ID_DHCP, P::ZRN_ID_ADDRESS, P::ZRN_ID_MTU, P::ZRN_ID_TIME_ZONE,
                       P::ZRN_ID_ETHERNET, P::ZRN_ID_ACCESS_CONTROL})
        EXPECT_FALSE(m_panel->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_EQ(QString(), Mtu()->text());
    EXPECT_EQ(0, m_panel->GetDlgItemAs<QComboBox>(P::ZRN_ID_TIME_ZONE)->count());
}

TEST_F(PropertiesPanelGui, MtuOutsideItsRangeIsMarkedAndStoredAnyway) {
    struct Case {
        const char* typed;
        bool red;
    } cases[] = {{"1501", true}, {"261", true}, {"262", false}, {"1500", false}};
    // The limits 262 and 1500 are themselves valid; 261 and 1501 lie just outside. The valid
    // values come after the marked ones, so the cases also show that the red label and its tooltip
    // go away again.
    for (const Case& c : cases) {
        Mtu()->clear();
        QTest::keyClicks(Mtu(), QString::fromLatin1(c.typed));
        EXPECT_EQ(c.red, IsRed(P::ZRN_ID_MTU_LABEL)) << c.typed;
        EXPECT_EQ(c.red ? StringText(473) : std::wstring(), Tip(P::ZRN_ID_MTU)) << c.typed;
        EXPECT_EQ(std::stoul(c.typed), m_properties->GetEthernetMtu()) << c.typed;
    }
}

TEST_F(PropertiesPanelGui, AddressChecksMarkTheirLabels) {
    EXPECT_FALSE(IsRed(P::ZRN_ID_ADDRESS_LABEL));
    // The gateway equal to the address.
    Ip(P::ZRN_ID_GATEWAY)->SetText(L"10.1.2.3");
    EXPECT_TRUE(IsRed(P::ZRN_ID_ADDRESS_LABEL));
    EXPECT_TRUE(IsRed(P::ZRN_ID_GATEWAY_LABEL));
    EXPECT_FALSE(IsRed(P::ZRN_ID_NETMASK_LABEL));
    EXPECT_EQ(StringText(360), Tip(P::ZRN_ID_ADDRESS_LABEL));
    // The explanation is available on the field as well as on its label.
    EXPECT_EQ(StringText(360), Tip(P::ZRN_ID_GATEWAY));
    EXPECT_EQ(L"10.1.2.3", m_properties->GetGateway().GetText()) << "stored anyway";
    // A mask that does not parse marks only itself; nothing is classified.
    Ip(P::ZRN_ID_NETMASK)->ClearAddress();
    EXPECT_TRUE(IsRed(P::ZRN_ID_NETMASK_LABEL));
    EXPECT_FALSE(IsRed(P::ZRN_ID_ADDRESS_LABEL));
    EXPECT_FALSE(IsRed(P::ZRN_ID_GATEWAY_LABEL));
    EXPECT_EQ(L"The Local Network Mask is invalid.", Tip(P::ZRN_ID_NETMASK_LABEL));
}

TEST_F(PropertiesPanelGui, DhcpClearsTheAddressMarksAndDisablesTheFields) {
    Ip(P::ZRN_ID_GATEWAY)->SetText(L"10.1.2.3");
    // Together with the equal gateway this gives two kinds of mark before the click: the address
    // check, which DHCP must clear, and an MTU over 1500, which it must leave.
    Mtu()->setText(QStringLiteral("9000"));
    // Clicks near the left edge, on the box itself: the default click in the middle of a wide
    // check box can land beyond its text and do nothing.
    QTest::mouseClick(Dhcp(), Qt::LeftButton, {}, QPoint(5, Dhcp()->height() / 2));
    ASSERT_TRUE(Dhcp()->isChecked());
    EXPECT_EQ(1, m_properties->GetIpConfigMode());
    for (int32_t id : {P::ZRN_ID_ADDRESS_LABEL, P::ZRN_ID_NETMASK_LABEL, P::ZRN_ID_GATEWAY_LABEL})
        EXPECT_FALSE(IsRed(id)) << id;
    // The MTU is still checked under DHCP.
    EXPECT_TRUE(IsRed(P::ZRN_ID_MTU_LABEL));
    for (int32_t id : {P::ZRN_ID_ADDRESS, P::ZRN_ID_NETMASK, P::ZRN_ID_GATEWAY})
        EXPECT_FALSE(m_panel->GetDlgItem(id)->isEnabled()) << id;
}

TEST_F(PropertiesPanelGui, ClosingStoresTheLastNetworkSettingsAndTheLinkPutsThemBack) {
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    // The settings are one instance shared by the tests in this process. Emptied first, the
    // address found below must have been written by CanClose.
    settings.m_lastIPAddress.Set(L"");
    EXPECT_TRUE(m_model->CanClose(true));
    EXPECT_EQ(0, settings.m_lastIPUseDHCP.Value());
    EXPECT_EQ(L"10.1.2.3", settings.m_lastIPAddress.Value());
    EXPECT_EQ(L"255.255.255.0", settings.m_lastIPNetMask.Value());
    EXPECT_EQ(L"10.1.2.1", settings.m_lastIPGateway.Value());
    EXPECT_EQ(1400, settings.m_lastEthernetMTU.Value());

    // The next device.
    for (int32_t id : {P::ZRN_ID_ADDRESS, P::ZRN_ID_NETMASK, P::ZRN_ID_GATEWAY}) Ip(id)->SetText(L"192.168.7.7");
    Mtu()->setText(QStringLiteral("1500"));
    m_panel->LoadPreviousSettings();
    EXPECT_EQ(L"10.1.2.0", Ip(P::ZRN_ID_ADDRESS)->GetText());
    EXPECT_EQ(L"255.255.255.0", Ip(P::ZRN_ID_NETMASK)->GetText());
    EXPECT_EQ(L"10.1.2.1", Ip(P::ZRN_ID_GATEWAY)->GetText());
    EXPECT_EQ(QStringLiteral("1400"), Mtu()->text());
    // The window's focus child: the X input focus may belong to another test's window meanwhile.
    EXPECT_EQ(Ip(P::ZRN_ID_ADDRESS)->GetField(3), m_panel->window()->focusWidget()) << "the caret waits in the fourth octet";
    // Loading also writes to the device properties; it does not just fill the fields.
    EXPECT_EQ(L"10.1.2.0", m_properties->GetAddress().GetText());
    EXPECT_EQ(1400u, m_properties->GetEthernetMtu());
}

TEST_F(PropertiesPanelGui, TimeZonesListTheDeviceZoneAsCustomAndFollowDaylightRules) {
    auto* combo = m_panel->GetDlgItemAs<QComboBox>(P::ZRN_ID_TIME_ZONE);
    QWidget* dst = m_panel->GetDlgItem(P::ZRN_ID_AUTO_DST);
    ASSERT_GT(m_panel->GetTimeZoneTable().GetCount(), 10u);
    // The fixture's zone is not one of the table's, so it is added as the last entry and selected.
    EXPECT_EQ(combo->count() - 1, combo->currentIndex());
    EXPECT_EQ(QStringLiteral("Test/Nowhere [Custom]"), combo->currentText());
    EXPECT_TRUE(dst->isEnabled());
    // A zone of the table without daylight rules.
    int plain = -1;
    // The position is counted along the table because the combo box lists the zones in the same
    // order, so one index serves for both.
    int index = 0;
    for (const ZRN_TimeZone& zone : m_panel->GetTimeZoneTable()) {
        if (!zone.HasDaylightRules()) {
            plain = index;
            break;
        }
        ++index;
    }
    ASSERT_GE(plain, 0);
    combo->setCurrentIndex(plain);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test sends it itself.
    emit combo->activated(plain);
    EXPECT_FALSE(dst->isEnabled());
    EXPECT_TRUE(m_properties->GetTimeZones()->GetTimeZone().SameRules(*(m_panel->GetTimeZoneTable().begin() + plain)));
}

// Each dialog: Cancel leaves the device properties as they were; OK writes what it changed.
TEST_F(PropertiesPanelGui, DialogsChangeTheDevicePropertiesOnlyAfterOk) {
    struct Case {
        int32_t button;
        std::function<void(ZRN_Dialog&)> edit;
    };
    // Each edit must set a value that differs from the fixture's, or the document would be the
    // same after OK and the test would fail.
    const Case cases[] = {
        {P::ZRN_ID_ADVANCED,
         [](ZRN_Dialog& d) { d.SetDlgItemText(ZRN_ConfigureAdvancedNetworkSettingsDialog::ZRN_ID_HOST_NAME, L"renamed"); }},
        {P::ZRN_ID_ETHERNET,
         [](ZRN_Dialog& d) { d.SetDlgItemText(1163, L"4000"); }},
        {P::ZRN_ID_SERIAL, [](ZRN_Dialog& d) { d.SetDlgItemText(ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_ADDRESS, L"77"); }},
        {P::ZRN_ID_ACCESS_CONTROL,
         [](ZRN_Dialog& d) { d.GetDlgItemAs<QCheckBox>(ZRN_ConfigureAccessControlDialog::ZRN_ID_ENABLE)->setChecked(false); }},
    };
    // Passwords stored under the fixture's realm, so that OK takes the users as they are.
    ZRN_AuthRealm realm{"lobby", {}};
    // The realm's device id comes from the camera and must be there before the passwords are set
    // under that realm.
    ASSERT_EQ(ZRN_STATUS_OK, m_camera->GetAuthNonce(realm.m_deviceId));
    ZRN_DevicePropertiesUsers* users = m_properties->GetAccessControl()->GetUsers();
    for (uint32_t i = 0; i < users->GetUserCount(); ++i) {
        ZRN_User* user = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, users->GetUser(i, &user));
        ASSERT_EQ(ZRN_STATUS_OK, user->SetPassword(kTestPassword, realm));
    }
    for (const Case& c : cases) {
        // Cancel goes first, then OK on the same dialog. The change made by OK stays for the
        // dialogs that follow, which is why the document is read again before each run.
        for (bool ok : {false, true}) {
            const std::string before = PropertiesText(*m_properties);
            OnNextModal([&c, ok](ZRN_Dialog& d) {
                c.edit(d);
                if (!ok) return d.OnCancel();
                d.OnOK();
                if (d.isVisible()) {
                    ADD_FAILURE() << "OK was refused";
                    d.OnCancel();
                }
            });
            m_panel->ExecuteCommand(c.button);
            const std::string after = PropertiesText(*m_properties);
            if (ok) {
                // Shows only that something in the document changed, not that it was the edited
                // value.
                EXPECT_NE(before, after) << c.button;
            } else {
                EXPECT_EQ(before, after) << c.button;
            }
        }
    }
}

// The panel tells the Serial dialog whether Pelco-D and Cohu are on over Ethernet, where the camera
// address also applies and is carried in one byte: NTCIP HDLC at 300 is refused then, and taken
// while both are off.
TEST_F(PropertiesPanelGui, TheSerialDialogKnowsWhetherPelcoDOrCohuIsOnOverEthernet) {
    struct Case {
        bool pelcoD;
        bool cohu;
        const wchar_t* box;  // empty: taken
    } cases[] = {
        {true, false,
         L"Pelco D over Ethernet carries the camera address in one byte: please enter a camera address between 1 and 255."},
        {false, true, L"Cohu over Ethernet carries the camera address in one byte: please enter a camera address between 1 and 255."},
        {false, false, L""},
    };
    for (const Case& c : cases) {
        m_properties->SetPortPelcoD({55001, c.pelcoD});
        m_properties->SetPortCohu({55002, c.cohu});
        m_properties->SetSerialProtocol(5);
        // 9 is the address that must survive a refused OK. It is set again for each case, together
        // with the ports and the protocol, so no case depends on the one before.
        m_properties->SetMultidropId(9);
        // Emptied so that the count and boxes[0] below belong to this case alone.
        m_hooks.boxes.clear();
        bool stayedOpen = false;
        OnNextModal([&stayedOpen](ZRN_Dialog& d) {
            d.SetDlgItemText(ZRN_ConfigureSerialProtocolsDialog::ZRN_ID_ADDRESS, L"300");
            d.OnOK();
            // Whether the dialog is still open after OnOK tells a refusal from an acceptance; it
            // must be read before OnCancel closes the dialog.
            stayedOpen = d.isVisible();
            if (stayedOpen) d.OnCancel();
        });
        m_panel->ExecuteCommand(P::ZRN_ID_SERIAL);
        EXPECT_EQ(*c.box != 0, stayedOpen) << c.pelcoD << c.cohu;
        // 300 does not fit in one byte, whose largest value is 255. With either protocol on, the
        // old 9 stays and one message box appears; with both off, 300 is stored without a box.
        EXPECT_EQ(*c.box ? 9u : 300u, m_properties->GetMultidropId()) << c.pelcoD << c.cohu;
        // An ASSERT, because boxes[0] is read next and must exist.
        ASSERT_EQ(*c.box ? 1u : 0u, m_hooks.boxes.size()) << c.pelcoD << c.cohu;
        if (*c.box) {
            EXPECT_EQ(c.box, m_hooks.boxes[0].text);
        }
    }
}
