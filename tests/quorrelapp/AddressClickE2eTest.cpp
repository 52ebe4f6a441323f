// The Properties panel of a camera of the maker's protocol that reports 0.0.0.0, through the
// program's own start-up: the user clicks on the 0 of the address or mask field (on the digit, or
// right of it) and types the address; the control and the camera's device properties hold the
// address typed, and no field shows a leading zero.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <string>
#include "PropertiesDialog.h"
#include "QuorrelE2eSupport.h"
#include "devconfig/IPAddressTyping.h"
#include "properties/DeviceProperties.h"
#include "zov/ZovTestSupport.h"

namespace {

using Props = ZRN_PropertiesDialog;

class AddressClickScreenE2e : public QuorrelE2eFixture {
protected:
    // Connects to the far camera (which knows no address, so it answers 0 for each) and shows its
    // Properties panel with the address fields on, the window active as a user's is.
    void OpenCameraProperties() {
        ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions()));
        StartProgram();
        ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
        ASSERT_FALSE(HasFailure());
        ShowPanel(Props::ZRN_IDS_CAPTION);
        m_panel = FindPanel<Props>();
        ASSERT_NE(nullptr, m_panel) << "no Properties panel shows";
        m_properties = dynamic_cast<ZRN_DeviceProperties*>(Model()->GetCurrentCamera()->GetDeviceProperties());
        ASSERT_NE(nullptr, m_properties);
        auto* dhcp = m_panel->GetDlgItemAs<QAbstractButton>(Props::ZRN_ID_DHCP);
        ASSERT_NE(nullptr, dhcp);
        if (dhcp->isChecked()) QTest::mouseClick(dhcp, Qt::LeftButton, {}, QPoint(5, dhcp->height() / 2));
        ASSERT_TRUE(Until([&] { return AddressControl(Props::ZRN_ID_ADDRESS)->isEnabled(); }, 5000))
            << "the address fields stay off";
        Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    }
    ZRN_IPAddressCtrl* AddressControl(int32_t id) {
        return dynamic_cast<ZRN_IPAddressCtrl*>(m_panel->GetDlgItem(id));
    }
    std::wstring StoredAddress(int32_t id) {
        return DottedAddress(id == Props::ZRN_ID_ADDRESS ? m_properties->GetAddress().GetIPv4()
                                                         : m_properties->GetNetmask().GetIPv4());
    }

    zovtest::FarZovCamera m_far;
    Props* m_panel = nullptr;
    ZRN_DeviceProperties* m_properties = nullptr;
};

TEST_F(AddressClickScreenE2e, TypingAfterAClickOnTheCamerasZeroStoresTheAddressTyped) {
    OpenCameraProperties();
    ASSERT_FALSE(HasFailure());
    struct Typed {
        int32_t id;
        const char* keys;
        const wchar_t* address;
    };
    const Typed typed[] = {{Props::ZRN_ID_ADDRESS, "192.168.100.20", L"192.168.100.20"},
                           {Props::ZRN_ID_NETMASK, "255.255.255.0", L"255.255.255.0"}};
    for (const Typed& t : typed) {
        ZRN_IPAddressCtrl* control = AddressControl(t.id);
        ASSERT_NE(nullptr, control) << t.id;
        EXPECT_EQ(L"0.0.0.0", control->GetText()) << t.id << ": not what the camera reported";
        // The caret where the click leaves it: before the 0 for a click on the digit, after it
        // for a click right of it.
        for (int32_t caret : {0, 1}) {
            const std::string name = std::string(t.keys) + (caret == 0 ? " after a click on the 0" : " after a click right of the 0");
            if (caret > 0) control->SetText(L"0.0.0.0");
            ASSERT_EQ(QStringLiteral("0"), control->GetField(0)->text()) << name;
            const IPAddressTypingCase c{name.c_str(), L"0.0.0.0", t.keys, t.address, IPAddressEntry::Click, 0, caret};
            TypeIntoAddress(control, c);
            EXPECT_EQ(t.address, control->GetText()) << name;
            EXPECT_EQ(t.address, StoredAddress(t.id)) << name;
            ExpectFieldsWithoutLeadingZero(control, name);
        }
    }
}

}  // namespace
