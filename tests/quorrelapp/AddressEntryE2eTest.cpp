// IPv4 addresses typed and pasted into the Properties panel of a camera of the maker's protocol,
// through the program's own start-up: the camera's device properties hold the address typed, in
// the panel's address, mask and gateway fields and in its advanced network dialog, also when the
// user clicks on the 0 the camera reported (on the digit, or right of it) and types over it.
#include <gtest/gtest.h>
#include <QDialog>
#include <functional>
#include <string>
#include "ConfigureAdvancedNetworkSettingsDialog.h"
#include "PropertiesDialog.h"
#include "QuorrelE2eSupport.h"
#include "devconfig/IPAddressTyping.h"
#include "properties/DeviceProperties.h"
#include "zov/ZovTestSupport.h"

namespace {

using P = ZRN_PropertiesDialog;

// Holds what the tests share: the panel and the device properties stay null until OpenProperties
// has run, so each test calls it first. Its fatal assertions end only OpenProperties itself, which
// is why a test checks HasFailure() before it touches either pointer.
class AddressEntryScreenE2e : public QuorrelE2eFixture {
protected:
    // Connects to the far camera and shows its Properties panel, with the window active as a
    // user's is.
    void OpenProperties() {
        ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions()));
        StartProgram();
        ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
        // A failed assertion inside ConnectOnLoopback returns from that function alone. Without
        // this check the code below would go on to use a current camera that may not be there.
        ASSERT_FALSE(HasFailure());
        ShowPanel(P::ZRN_IDS_CAPTION);
        m_panel = FindPanel<P>();
        ASSERT_NE(nullptr, m_panel) << "no Properties panel shows";
        m_properties = dynamic_cast<ZRN_DeviceProperties*>(Model()->GetCurrentCamera()->GetDeviceProperties());
        ASSERT_NE(nullptr, m_properties);
        auto* dhcp = m_panel->GetDlgItemAs<QAbstractButton>(P::ZRN_ID_DHCP);
        ASSERT_NE(nullptr, dhcp);
        // The click lands near the left edge, where a check box draws its indicator; the default
        // spot is the middle, which can lie outside box and label when the control is wide. It is
        // sent only when the box is checked, as a click on an unchecked one would turn DHCP on.
        if (dhcp->isChecked()) QTest::mouseClick(dhcp, Qt::LeftButton, {}, QPoint(5, dhcp->height() / 2));
        ASSERT_TRUE(Until([&] { return Field(P::ZRN_ID_ADDRESS)->isEnabled(); }, 5000)) << "the address fields stay off";
        Frame()->activateWindow();
        // Typed keys depend on the keyboard focus, which a widget has only while its window is the
        // active one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }
    ZRN_IPAddressCtrl* Field(int32_t id) { return dynamic_cast<ZRN_IPAddressCtrl*>(m_panel->GetDlgItem(id)); }
    // Reads the device properties and not the control, so a match shows that the typing got past
    // the screen. An id other than the address or the mask reads the gateway.
    std::wstring Stored(int32_t id) {
        const ZRN_Address& address = id == P::ZRN_ID_ADDRESS   ? m_properties->GetAddress()
                                     : id == P::ZRN_ID_NETMASK ? m_properties->GetNetmask()
                                                                : m_properties->GetGateway();
        return DottedAddress(address.GetIPv4());
    }

    zovtest::FarZovCamera m_far;
    P* m_panel = nullptr;
    ZRN_DeviceProperties* m_properties = nullptr;
};

TEST_F(AddressEntryScreenE2e, ThePropertiesPanelStoresTheAddressesTypedAndPasted) {
    OpenProperties();
    ASSERT_FALSE(HasFailure());
    for (int32_t id : {P::ZRN_ID_ADDRESS, P::ZRN_ID_NETMASK, P::ZRN_ID_GATEWAY}) {
        ZRN_IPAddressCtrl* field = Field(id);
        ASSERT_NE(nullptr, field) << id;
        for (const IPAddressTypingCase& c : IPAddressTypingCases()) {
            // Puts back the case's own starting text, so that no case depends on what the one
            // before it left in the field.
            field->SetText(c.m_before);
            TypeIntoAddress(field, c);
            ExpectFieldsWithoutLeadingZero(field, c.m_name);
            // The test presses no OK or Apply between the typing and this check: the panel has to
            // hand the address on by itself.
            EXPECT_EQ(c.m_after, Stored(id)) << id << ": " << c.m_name;
        }
        for (const IPAddressPasteCase& c : IPAddressPasteCases()) {
            field->SetText(c.m_before);
            PasteIntoAddress(field, c.m_field, c.m_clipboard);
            EXPECT_EQ(c.m_after, Stored(id)) << id << ": pasted " << c.m_name;
        }
    }
}

TEST_F(AddressEntryScreenE2e, TheAdvancedNetworkDialogStoresTheDnsServersTyped) {
    OpenProperties();
    ASSERT_FALSE(HasFailure());
    auto* button = qobject_cast<QAbstractButton*>(m_panel->GetDlgItem(P::ZRN_ID_ADVANCED));
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(button->isEnabled());
    using A = ZRN_ConfigureAdvancedNetworkSettingsDialog;
    for (const IPAddressTypingCase& c : IPAddressTypingCases()) {
        // Set, and the timer stopped, before the typing starts: a timeout that runs while the keys
        // are handled must not begin the case a second time.
        bool typed = false;
        QTimer poll;
        // A modal dialog can keep the click below from returning until it closes, so the work
        // inside it is done from a timer that was started beforehand. The lambda refers to locals
        // of this pass; the connection ends with poll, which is destroyed at the end of the same
        // pass.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<A*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || typed) return;
            typed = true;
            poll.stop();
            // click() toggles, so it is sent only when the box is checked; otherwise it would
            // switch on the option that has to be off.
            if (auto* fromDhcp = dialog->GetDlgItemAs<QAbstractButton>(A::ZRN_ID_DNS_FROM_DHCP); fromDhcp && fromDhcp->isChecked())
                fromDhcp->click();
            auto* dns = dynamic_cast<ZRN_IPAddressCtrl*>(dialog->GetDlgItem(A::ZRN_ID_DNS1));
            if (dns) {
                dns->SetText(c.m_before);
                TypeIntoAddress(dns, c);
                ExpectFieldsWithoutLeadingZero(dns, c.m_name);
            } else {
                ADD_FAILURE() << "no DNS server control";
            }
            dialog->OnOK();
            // A dialog that is still visible has not accepted the address. Cancel then closes it,
            // so that it does not block the next case.
            if (dialog->isVisible()) {
                ADD_FAILURE() << c.m_name << ": OK was refused";
                dialog->OnCancel();
            }
        });
        poll.start(30);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(Until([&] { return typed && !QApplication::activeModalWidget(); }, 5000)) << c.m_name;
        const auto& servers = m_properties->GetDnsServers();
        // An empty list is compared as an empty string, because front() must not be called on an
        // empty container.
        EXPECT_EQ(c.m_after, servers.empty() ? std::wstring() : servers.front()) << c.m_name;
    }
}

// Covers both caret positions since each could go wrong in its own way: a plain insert of 192
// would give 1920 with the caret before the 0, and 0192 with the caret after it.
TEST_F(AddressEntryScreenE2e, TypingAfterAClickOnTheCamerasZeroStoresTheAddressTyped) {
    OpenProperties();
    ASSERT_FALSE(HasFailure());
    struct Typed {
        int32_t id;
        const char* keys;
        const wchar_t* address;
    };
    const Typed typed[] = {{P::ZRN_ID_ADDRESS, "192.168.100.20", L"192.168.100.20"},
                           {P::ZRN_ID_NETMASK, "255.255.255.0", L"255.255.255.0"}};
    for (const Typed& t : typed) {
        ZRN_IPAddressCtrl* control = Field(t.id);
        ASSERT_NE(nullptr, control) << t.id;
        EXPECT_EQ(L"0.0.0.0", control->GetText()) << t.id << ": not what the camera reported";
        // The caret where the click leaves it: before the 0 for a click on the digit, after it
        // for a click right of it.
        for (int32_t caret : {0, 1}) {
            const std::string name = std::string(t.keys) + (caret == 0 ? " after a click on the 0" : " after a click right of the 0");
            // The first pass types over the text the camera itself reported. It leaves the typed
            // address behind, so the second pass needs the zeros put back.
            if (caret > 0) control->SetText(L"0.0.0.0");
            ASSERT_EQ(QStringLiteral("0"), control->GetField(0)->text()) << name;
            const IPAddressTypingCase c{name.c_str(), L"0.0.0.0", t.keys, t.address, IPAddressEntry::Click, 0, caret};
            TypeIntoAddress(control, c);
            EXPECT_EQ(t.address, control->GetText()) << name;
            EXPECT_EQ(t.address, Stored(t.id)) << name;
            ExpectFieldsWithoutLeadingZero(control, name);
        }
    }
}

}  // namespace
