#pragma once
#include <QSize>
#include <cstdint>
#include <string>
#include "ModelViewDialog.h"
#include "properties/TimeZone.h"
#include "properties/TimeZoneTable.h"

class ZRN_Camera;
class ZRN_ColorStatic;
class ZRN_DeviceProperties;
class ZRN_IPAddressCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The panel "Properties": the current camera's device name, IPv4 settings with DHCP, Ethernet
// MTU and time zone, edited in the camera's device properties as they are typed; DNS and NTP,
// protocol ports, serial settings and access control through four modal dialogs that change
// the device properties only after OK. Wrong network fields are shown (red label, tooltip with
// the reason), never refused. The last network settings of a device go to the program settings
// so that "Load previous settings" can put them on the next one.
class ZRN_PropertiesDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 136;
    static constexpr int32_t ZRN_IDS_CAPTION = 155;
    enum : int32_t {
        ZRN_ID_NAME = 1048,
        ZRN_ID_LOAD_PREVIOUS = 1206,
        ZRN_ID_DHCP = 1222,
        ZRN_ID_ADDRESS = 1055,
        ZRN_ID_NETMASK = 1056,
        ZRN_ID_GATEWAY = 1057,
        ZRN_ID_MTU = 1262,
        ZRN_ID_ADDRESS_LABEL = 1049,
        ZRN_ID_NETMASK_LABEL = 1050,
        ZRN_ID_GATEWAY_LABEL = 1051,
        ZRN_ID_MTU_LABEL = 1261,
        ZRN_ID_ADVANCED = 1285,
        ZRN_ID_TIME_ZONE = 1305,
        ZRN_ID_AUTO_DST = 1306,
        ZRN_ID_ETHERNET = 1155,
        ZRN_ID_SERIAL = 1157,
        ZRN_ID_ACCESS_CONTROL = 1248,
    };
    static constexpr uint32_t ZRN_COLOR_RED = 0x0000FF;

    ZRN_PropertiesDialog();
    ~ZRN_PropertiesDialog() override;

    // Adds "Dialog_Properties" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    int32_t OnApplication(ZRN_ModelApplicationEvent& event) override;
    void OnVisibilityChanged(bool shown) override;
    bool GetToolTipText(int32_t id, std::wstring& text) override;
    QSize GetMinSize() override;
    QSize GetMaxSize() override;

    // The message of a field's label (empty: the field is fine).
    const std::wstring& GetFieldMessage(int32_t labelId) const;
    const ZRN_TimeZoneTable& GetTimeZoneTable() const { return m_timeZones; }

    void RefreshFromCamera(ZRN_Camera* camera);
    void LoadPreviousSettings();
    void SaveLastNetworkSettings();
    void ValidateNetworkFields();

private:
    enum Field : int32_t { FIELD_ADDRESS = 0, FIELD_NETMASK = 1, FIELD_GATEWAY = 2, FIELD_MTU = 3, FIELD_COUNT = 4 };

    ZRN_Camera* CurrentCamera() const;
    static ZRN_DeviceProperties* PropertiesOf(ZRN_Camera* camera);
    void EnableControls(bool enable, bool dhcp);
    void SelectTimeZone(const ZRN_TimeZone* zone);
    const ZRN_TimeZone* SelectedZone() const;
    void MoveFocusOutOfAddresses();

    void OnNameChanged();
    void OnDhcpClicked();
    void OnAddressChanged(int32_t field);
    void OnMtuChanged();
    void OnTimeZoneChanged();
    void OnAutoDstClicked();
    void OnAdvancedNetwork();
    void OnEthernetProtocols();
    void OnSerialProtocols();
    void OnAccessControl();

    QLineEdit* m_name = nullptr;
    QCheckBox* m_dhcp = nullptr;
    ZRN_IPAddressCtrl* m_address[3] = {};
    QLineEdit* m_mtu = nullptr;
    ZRN_ColorStatic* m_labels[FIELD_COUNT] = {};
    QComboBox* m_timeZone = nullptr;
    QCheckBox* m_autoDst = nullptr;
    bool m_updating = false;
    std::wstring m_messages[FIELD_COUNT];
    ZRN_TimeZoneTable m_timeZones;
    // A device zone that the table does not hold, listed last as a custom entry.
    ZRN_TimeZone m_customZone;
    // The entry that shows the camera's zone (-1: none): picked again, it changes nothing.
    int m_shownZone = -1;
};
